#include "answers.h"

namespace kestrix {

std::optional<std::uint8_t> readWord(std::string_view) {
    return std::nullopt;
}

std::vector<Answer> readAnswers(std::string_view) {
    return {};
}

std::string writeAnswers(std::span<const Answer>) {
    return std::string(answersHeading) + "\n";
}

std::vector<Answer> answersOf(const Practice&) {
    return {};
}

void markAnswers(Practice&, std::span<const Answer>) {}

std::string practiceJson(const Practice&, std::string_view) {
    return {};
}

std::string practiceText(const Practice&) {
    return {};
}

} // namespace kestrix
