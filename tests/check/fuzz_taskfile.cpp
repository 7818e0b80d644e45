// The task reader on any bytes: a task whose every value is in range, or a TaskError that names
// the file; never a crash or a hang. Each case it accepts is marked against a run, so that the
// reasons are formed from whatever the reader let through.
#include "check/mark.h"
#include "check/taskfile.h"
#include "trace/textout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace kestrix;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const ProgramCells adding{"00000110", "00010111", "00100101", "11110000",
                          "00000000", "00000000", "00000011", "00000100"};

bool wordOrNothing(const std::optional<WordText>& word) {
    return !word || isNormalWord(*word);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Task task;
    try {
        task = parseTask(text, "fuzz.toml");
    } catch (const TaskError& e) {
        require(std::string_view(e.what()).starts_with("fuzz.toml:"));
        return 0;
    }
    require(!task.cases.empty());
    for (const TaskCase& c : task.cases) {
        require(!c.name.empty());
        require(std::all_of(c.presets.begin(), c.presets.end(), wordOrNothing));
        require(std::all_of(c.cells.begin(), c.cells.end(), wordOrNothing));
        require(std::all_of(c.registers.begin(), c.registers.end(), wordOrNothing));
        if (c.changed) {
            require(std::is_sorted(c.changed->begin(), c.changed->end()));
            require(std::adjacent_find(c.changed->begin(), c.changed->end()) == c.changed->end());
            require(c.changed->empty() ||
                    (c.changed->front() >= 0 && c.changed->back() < cellCount));
        }
        require(!c.maxInstructions || *c.maxInstructions >= 1);
        require(c.points >= 1 && c.points <= 1000);
        const RunOutcome outcome = runCells(adding, c.presets);
        for (const std::string& reason : failures(c, outcome)) {
            require(!reason.empty());
        }
    }
    return 0;
}
