/*
 * Appends the closing full stop; the unsigned cast keeps bytes above 127 from comparing as
 * negative.
 */
#include "errortext.h"

namespace kestrix {

std::string errorReportText(std::string_view message) {
    std::string text(message);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        text += '.';
    }
    return text;
}

} // namespace kestrix
