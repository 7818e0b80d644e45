/*
 * Builds display strings from register and cell texts, leaving the machine's own texts untouched.
 */
#include "cpu/wordtext.h"

#include "cpu/machine.h"
#include "cpu/registers.h"

namespace kestrix {

std::string_view shownText(std::string_view text) {
    // A non-empty result still views the caller's characters, so they must outlive it.
    return text.empty() ? std::string_view("(empty)") : text;
}

std::string withValue(std::string_view text) {
    std::string out(shownText(text));
    if (isNormalWord(text)) {
        out += " (" + std::to_string(str8tobin(text)) + ")";
    }
    return out;
}

std::string changedCellText(int cell, std::string_view oldText, std::string_view newText) {
    // cellAddress indexes its table unchecked, so cell must be 0 to 7.
    std::string out(cellAddress(cell));
    out += ": ";
    out += shownText(oldText);
    out += " -> ";
    out += shownText(newText);
    return out;
}

std::string cutText(std::string_view text) {
    if (text.size() <= longTextLimit) {
        return std::string(text);
    }
    // The count is the full length: 300 characters give the first 256, then "... (300
    // characters)".
    return std::string(text.substr(0, longTextLimit)) + "... (" + std::to_string(text.size()) +
           " characters)";
}

} // namespace kestrix
