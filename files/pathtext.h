#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// A path as the system gave it, in bytes, shown as readable UTF-8: what is UTF-8 stays as it is,
// and every other byte is written \xFC, so that a Latin-1 "m\xFCller.KXP" is shown, and told
// apart from a "müller.KXP" beside it.
std::string readablePath(std::string_view bytes);

} // namespace kestrix
