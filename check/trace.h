#pragma once

#include "cpu/cycle.h"
#include "cpu/machine.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// One instruction of a run, as a trace table shows it: where it came from, what it was, and the
// registers as it left them.
struct TraceRow {
    int step = 0;                                  // 1, 2, ... within its run
    int cell = 0;                                  // the cell the instruction came from (0 to 7)
    WordText cir;                                  // the instruction as fetched
    WordText operation;                            // its operation code part
    WordText address;                              // its address part
    std::string_view name;                         // "LOAD" ... "STOP", or "no instruction"
    std::array<WordText, registerCount> registers; // after the instruction, in Register order
    int changedCell = -1;                          // the cell whose text it changed, else -1
    WordText oldText;                              // that cell's text before
    WordText newText;                              // and after
};

// A whole run: its rows and how it ended.
struct TraceRun {
    std::vector<TraceRow> rows;
    RunEnd end = RunEnd::stop;
    WordText message; // the crash message or "Division by zero"; empty otherwise
    int jumps = 0;
};

// Records a run: give it to run() as the observer. Made just before the run, from the machine
// the run works on; take() hands over what it recorded.
class TraceRecorder : public CycleObserver {
public:
    explicit TraceRecorder(const MachineState& state);
    void instructionEnded(int cell, int storedCell, bool jumped) override;
    void runEnded(RunEnd end, std::string_view message, int jumps) override;

    bool ended() const;
    const TraceRun& current() const;
    TraceRun take();

private:
    const MachineState& state_;
    std::array<WordText, cellCount> cells_; // as the last instruction left them
    TraceRun run_;
    bool ended_ = false;
};

enum class TraceFormat { text, csv, markdown, html, json };

// The trace table of the runs, as UTF-8 text (cell and register texts are single bytes, read as
// Latin-1). The output depends on the runs alone, so the same run gives the same bytes from
// kestrix-check and from the window's export.
std::string writeTrace(std::span<const TraceRun> runs, TraceFormat format);

// How a run ended in one word, as the JSON outputs name it: "stop", "end", "crash", "divzero".
std::string_view endName(RunEnd end);
// The last row of a trace, in words: "STOP ended the run after 4 instructions and 0 jumps."
std::string describeEnd(const TraceRun& run);

} // namespace kestrix
