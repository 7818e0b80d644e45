#pragma once

#include <string>
#include <string_view>

namespace kestrix {

// The application's title: the window's, and every message's that has no title of its own.
inline constexpr std::string_view applicationTitle = "Kestrix : CPU";

// The text of the error report: the message, followed by "." when its last character has a
// higher code than "." (so "Division by zero" gains one, "...!" and "... " do not). The message
// may be UTF-8 or machine bytes alike: every byte of a character beyond ASCII is above ".", as
// the character itself is.
std::string errorReportText(std::string_view message);

} // namespace kestrix
