#pragma once

#include "cpu/cycle.h"
#include "cpu/endings.h"
#include "cpu/machine.h"
#include "cpu/wordtext.h"

#include <array>
#include <cstdint>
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

// The longest text a trace keeps as it is. A longer one (a program's cells may hold up to a
// megabyte) is kept as its first traceTextLimit characters and "... (N characters)", so that
// what the window keeps of its runs stays small whatever the program.
inline constexpr std::size_t traceTextLimit = longTextLimit;

// A text as a trace keeps it: itself, or cut down as traceTextLimit says.
std::string traceText(std::string_view text);

// The runs a trace table holds, the newest: the window's and the page's alike, and what their
// exports write.
inline constexpr std::size_t traceRunLimit = 100;

// A whole run: its rows and how it ended.
//
// The window records every Run, so a row is kept compactly: each of its texts is a word in
// normal form held as its value, or an index into the run's own texts, where every other text
// is kept once. Recording a row then copies a few numbers and builds no string; row() puts the
// texts together only for the writers and the tests.
class TraceRun {
public:
    RunEnd end = RunEnd::stop;
    WordText message; // the crash message or "Division by zero"; empty otherwise
    int jumps = 0;

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // Row i (from 0) in full.
    TraceRow row(std::size_t i) const;

    // The fields of row i, without building the others. The views are valid until the run is
    // next changed.
    int cell(std::size_t i) const { return rows_[i].cell; }
    std::string_view text(std::size_t i, Register r) const {
        return textOf(rows_[i].registers[static_cast<std::size_t>(r)]);
    }
    std::string_view name(std::size_t i) const;
    int changedCell(std::size_t i) const { return rows_[i].changedCell; }
    std::string_view oldText(std::size_t i) const { return textOf(rows_[i].oldText); }
    std::string_view newText(std::size_t i) const { return textOf(rows_[i].newText); }

    // The rows of another run from its row `first` on.
    void append(const TraceRun& other, std::size_t first);

private:
    friend class TraceRecorder;

    // A text of a row: below 256 the normal word of that value, else otherTextBase plus its
    // index in texts_.
    using TextRef = std::uint32_t;
    static constexpr TextRef otherTextBase = 256;

    // A row's texts and cells as numbers: 44 bytes. (Not a trivial type on purpose: the rows
    // then grow by a plain copy loop, which costs fewer instructions than memcpy's.)
    struct Row {
        std::array<TextRef, registerCount> registers{}; // in Register order; CIR among them
        TextRef oldText = 0;
        TextRef newText = 0;
        std::int8_t cell = 0;
        std::int8_t changedCell = -1;
    };

    std::string_view textOf(TextRef ref) const {
        return ref < otherTextBase
                   ? std::string_view(&detail::normalTexts[ref * wordLength], wordLength)
                   : std::string_view(texts_[ref - otherTextBase]);
    }
    TextRef refOf(const Word& word) {
        return word.isNormal() ? static_cast<TextRef>(word.value()) : keep(word.text());
    }
    // The text's index among the run's texts, adding it when it is new. Texts are compared as
    // the trace keeps them, so one the trace shows alike is kept once.
    TextRef keep(std::string_view text);
    TextRef keepKept(std::string_view kept);

    std::vector<Row> rows_;
    std::vector<std::string> texts_; // the texts not in normal form, as the trace keeps them
};

// Records a run: give it to run() as the observer. Made just before the run, from the machine
// the run works on; finish() gives it the run's result, take() hands over what it recorded.
class TraceRecorder : public CycleObserver {
public:
    explicit TraceRecorder(const MachineState& state);
    void instructionEnded(int cell, int storedCell, bool jumped) override;
    void finish(const RunResult& result);

    bool ended() const;
    const TraceRun& current() const;
    TraceRun take();

private:
    void start();

    const MachineState& state_;
    std::array<Word, cellCount> cells_; // as the last instruction left them
    TraceRun run_;
    bool ended_ = false;
};

// Runs a program straight through on a fresh machine (every text "00000000", then the program's
// cells), as Run does, and records it.
TraceRun traceProgram(const ProgramCells& program);

enum class TraceFormat { text, csv, markdown, html, json };

// The trace table of the runs, as UTF-8 text (cell and register texts are single bytes, read as
// Latin-1). The output depends on the runs alone, so the same run gives the same bytes from
// kestrix-check and from the window's export.
std::string writeTrace(std::span<const TraceRun> runs, TraceFormat format);

// The trace's HTML page up to and with its heading: the styles that print its tables. The
// page's end is "</body>\n</html>\n".
std::string_view traceHtmlStart();

// The last row of a trace, in words: "STOP ended the run after 4 instructions and 0 jumps."
std::string describeEnd(const TraceRun& run);

} // namespace kestrix
