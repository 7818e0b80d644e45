#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrix {

// How a run ended.
enum class RunEnd {
    stop,          // a STOP instruction
    endOfStore,    // the instruction counter reached 8
    crash,         // the processor crashed
    divisionError, // DIV met a divisor of 0
};

// A run's ending as the programs spell it.
struct Ending {
    RunEnd end;
    std::string_view word;     // in JSON, reports and task files: "stop"
    std::string_view sentence; // opens the last row of a trace: "STOP ended the run"
    bool showsMessage;         // the sentence goes on with the message in parentheses
};

// In RunEnd order, so that ending() can index it.
inline constexpr std::array<Ending, 4> endings{{
    {RunEnd::stop, "stop", "STOP ended the run", false},
    {RunEnd::endOfStore, "end", "The run reached the end of the store", false},
    {RunEnd::crash, "crash", "The processor crashed", true},
    {RunEnd::divisionError, "divzero", "Division by zero ended the run", false},
}};

constexpr const Ending& ending(RunEnd end) {
    return endings[static_cast<std::size_t>(end)];
}

static_assert([] {
    for (std::size_t i = 0; i < endings.size(); ++i) {
        if (static_cast<std::size_t>(endings[i].end) != i) {
            return false;
        }
    }
    return true;
}());

// How a run ended in one word, as the JSON outputs name it: "stop", "end", "crash", "divzero".
constexpr std::string_view endName(RunEnd end) {
    return ending(end).word;
}

// The ending a word names, nothing for any other word.
constexpr std::optional<RunEnd> endNamed(std::string_view word) {
    for (const Ending& e : endings) {
        if (e.word == word) {
            return e.end;
        }
    }
    return std::nullopt;
}

} // namespace kestrix
