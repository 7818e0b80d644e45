/*
 * Records a machine's run, one row per instruction, and writes runs as text, CSV, Markdown, HTML
 * or JSON. The recorder watches the cycle, stores register texts as compact numbers, and compares
 * a stored cell with its own copy of the cells to find a change. Finishing gives the run its
 * ending; taking it hands it over and starts afresh from the machine's present cells. The writers
 * ask a run for full rows, which turns the numbers back into texts, and convert machine texts from
 * Latin-1 to UTF-8 before escaping them for their format.
 */
#include "trace.h"

#include "cpu/instructions.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "trace/textout.h"

#include <algorithm>
#include <utility>

namespace kestrix {

namespace {

// Room for the rows of a typical run at its start; more grows geometrically.
constexpr std::size_t firstRows = 256;

const WordText& registerText(const TraceRow& row, Register r) {
    return row.registers[static_cast<std::size_t>(r)];
}

std::string addressText(int cell) {
    return std::string(cellAddress(cell));
}

// Blank when the instruction changed no cell, which a negative changedCell marks.
std::string changedText(const TraceRow& row) {
    if (row.changedCell < 0) {
        return {};
    }
    return latin1ToUtf8(changedCellText(row.changedCell, row.oldText, row.newText));
}

// Only exactly one takes the singular: "1 jump", but "0 jumps" and "2 jumps".
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string runHeading(std::size_t index) {
    return "Run " + std::to_string(index + 1);
}

// The columns of the text, Markdown and HTML tables, and one row's cells, as UTF-8.
constexpr std::size_t firstRegisterColumn = 6;
// Built at compile time: six fixed headings, one for each register in traceOrder, then "Changed".
// Its size is also the size of each row's cell array, so a column added here needs its cell at the
// same index in tableCells.
constexpr auto tableHeadings = [] {
    std::array<std::string_view, firstRegisterColumn + traceOrder.size() + 1> headings{
        "Step", "Cell", registerLabel(Register::cir), "Code", "Address", "Instruction"};
    for (std::size_t i = 0; i < traceOrder.size(); ++i) {
        headings[firstRegisterColumn + i] = registerLabel(traceOrder[i]);
    }
    headings.back() = "Changed";
    return headings;
}();
// An index into tableHeadings; the CSV columns are shifted by one from it, because "run" comes
// first there.
constexpr std::size_t endColumn = 5; // where the last row puts its words: the Instruction column

// The cells are converted to UTF-8 but not escaped: each writer applies its own format's escapes
// afterwards, and escaping here as well would do it twice.
std::array<std::string, tableHeadings.size()> tableCells(const TraceRow& row) {
    std::array<std::string, tableHeadings.size()> cells;
    cells[0] = std::to_string(row.step);
    cells[1] = addressText(row.cell);
    cells[2] = latin1ToUtf8(shownText(row.cir));
    cells[3] = latin1ToUtf8(row.operation);
    cells[4] = latin1ToUtf8(row.address);
    cells[5] = std::string(row.name);
    for (std::size_t i = 0; i < traceOrder.size(); ++i) {
        cells[firstRegisterColumn + i] = latin1ToUtf8(withValue(registerText(row, traceOrder[i])));
    }
    cells.back() = changedText(row);
    return cells;
}

// The same cells for a text table: a cell text's control characters shown escaped,
// so that a line break cannot split a row.
std::array<std::string, tableHeadings.size()> plainCells(const TraceRow& row) {
    std::array<std::string, tableHeadings.size()> cells = tableCells(row);
    for (std::string& cell : cells) {
        cell = terminalText(cell);
    }
    return cells;
}

// All rows of a run are built before the first is written, because a column's width depends on its
// longest cell. Each run gets its own widths.
std::string writeText(std::span<const TraceRun> runs) {
    std::string out;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (r > 0) {
            out += '\n';
        }
        out += runHeading(r) + "\n";
        std::vector<std::array<std::string, tableHeadings.size()>> rows;
        rows.reserve(runs[r].size());
        for (std::size_t i = 0; i < runs[r].size(); ++i) {
            rows.push_back(plainCells(runs[r].row(i)));
        }
        // Widths are measured on the escaped cells, since those are what gets printed; a width
        // starts at its heading's length, so a run without rows still gets a proper heading line.
        std::array<std::size_t, tableHeadings.size()> widths{};
        std::array<std::string, tableHeadings.size()> headings;
        for (std::size_t i = 0; i < tableHeadings.size(); ++i) {
            headings[i] = std::string(tableHeadings[i]);
            widths[i] = headings[i].size();
            for (const auto& cells : rows) {
                widths[i] = std::max(widths[i], displayWidth(cells[i]));
            }
        }
        appendAlignedRow(out, headings, widths);
        for (const auto& cells : rows) {
            appendAlignedRow(out, cells, widths);
        }
        out += "End: " + describeEnd(runs[r]) + "\n";
    }
    return out;
}

// One heading row serves all runs, and the first field tells them apart. Each register takes two
// columns, its text and its value, so the headings and the fields must walk traceOrder in the same
// way.
std::string writeCsv(std::span<const TraceRun> runs) {
    std::vector<std::string> headings{"run",  "step",    "cell",       "cir",
                                      "code", "address", "instruction"};
    for (const Register reg : traceOrder) {
        headings.emplace_back(registerKey(reg));
        headings.emplace_back(std::string(registerKey(reg)) + " value");
    }
    headings.insert(headings.end(), {"changed cell", "old text", "new text"});
    std::string out;
    appendCsvRow(out, headings);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string run = std::to_string(r + 1);
        for (std::size_t i = 0; i < runs[r].size(); ++i) {
            const TraceRow row = runs[r].row(i);
            std::vector<std::string> fields{run,
                                            std::to_string(row.step),
                                            addressText(row.cell),
                                            latin1ToUtf8(row.cir),
                                            latin1ToUtf8(row.operation),
                                            latin1ToUtf8(row.address),
                                            std::string(row.name)};
            for (const Register reg : traceOrder) {
                const WordText& text = registerText(row, reg);
                fields.push_back(latin1ToUtf8(text));
                // The value is worked out only for a text in normal form; otherwise the field
                // stays empty, which a reader can tell from a real zero.
                fields.push_back(isNormalWord(text) ? std::to_string(str8tobin(text)) : "");
            }
            if (row.changedCell >= 0) {
                fields.push_back(addressText(row.changedCell));
                fields.push_back(latin1ToUtf8(row.oldText));
                fields.push_back(latin1ToUtf8(row.newText));
            } else {
                // Three blanks stand in for cell, old text and new text, so the row has as many
                // fields as the headings.
                fields.insert(fields.end(), 3, std::string());
            }
            appendCsvRow(out, fields);
        }
        // The closing row is sized from the headings, so it keeps the full field count. "end"
        // takes the place of a step number, which lets a reader filter these rows out.
        std::vector<std::string> last(headings.size());
        last[0] = run;
        last[1] = "end";
        // One further than in the other tables because of the leading "run" column: index 6,
        // "instruction".
        last[endColumn + 1] = describeEnd(runs[r]);
        appendCsvRow(out, last);
    }
    return out;
}

void appendMarkdownRow(std::string& out, std::span<const std::string> cells) {
    out += '|';
    for (const std::string& cell : cells) {
        out += ' ';
        appendMarkdown(out, cell);
        out += " |";
    }
    out += '\n';
}

std::string writeMarkdown(std::span<const TraceRun> runs) {
    std::string out;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (r > 0) {
            out += '\n';
        }
        out += "## " + runHeading(r) + "\n\n|";
        for (const std::string_view heading : tableHeadings) {
            out += " " + std::string(heading) + " |";
        }
        out += "\n|";
        // The colon in "---:" aligns the step numbers to the right; the other columns keep the
        // default.
        for (std::size_t i = 0; i < tableHeadings.size(); ++i) {
            out += i == 0 ? " ---: |" : " --- |";
        }
        out += '\n';
        for (std::size_t i = 0; i < runs[r].size(); ++i) {
            appendMarkdownRow(out, tableCells(runs[r].row(i)));
        }
        // The cells left empty still produce their bars, so the last row has as many columns as
        // the heading.
        std::array<std::string, tableHeadings.size()> last;
        last[0] = "End";
        last[endColumn] = describeEnd(runs[r]);
        appendMarkdownRow(out, last);
    }
    return out;
}

// Ends inside an open body, so whoever starts a page with it must add the closing body and html
// tags, as writeHtml does. In print, the table-header-group rule lets the heading row repeat on
// each page a table runs over.
constexpr std::string_view htmlHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Trace table</title>
<style>
body { font-family: sans-serif; color: #000; background: #fff; margin: 1.5em; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.1em; margin-top: 1.5em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #000; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
td { font-family: monospace; white-space: nowrap; }
th { background: #fff; border-bottom-width: 2px; }
tr.end td { font-family: sans-serif; font-weight: bold; white-space: normal; }
@media print {
  body { margin: 0; font-size: 9pt; }
  h2 { break-after: avoid; }
  tr { break-inside: avoid; }
  thead { display: table-header-group; }
}
</style>
</head>
<body>
<h1>Trace table</h1>
)";

std::string writeHtml(std::span<const TraceRun> runs) {
    std::string out(traceHtmlStart());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        out += "<h2>" + runHeading(r) + "</h2>\n<table>\n<thead><tr>";
        for (const std::string_view heading : tableHeadings) {
            out += "<th>" + std::string(heading) + "</th>";
        }
        out += "</tr></thead>\n<tbody>\n";
        for (std::size_t i = 0; i < runs[r].size(); ++i) {
            out += "<tr>";
            // Cell texts come from the traced program and may hold markup characters, so each goes
            // through appendHtml.
            for (const std::string& cell : tableCells(runs[r].row(i))) {
                out += "<td>";
                appendHtml(out, cell);
                out += "</td>";
            }
            out += "</tr>\n";
        }
        // "End" fills the first column and the summary spans all the others, hence the heading
        // count less one.
        out += "<tr class=\"end\"><td>End</td><td colspan=\"" +
               std::to_string(tableHeadings.size() - 1) + "\">";
        appendHtml(out, describeEnd(runs[r]));
        out += "</td></tr>\n</tbody>\n</table>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

// For machine texts, which are single bytes. Text that is already UTF-8, such as describeEnd's
// result, goes straight to appendJsonString; sent through here, its non-ASCII characters would be
// converted twice.
void appendJsonText(std::string& out, std::string_view bytes) {
    appendJsonString(out, latin1ToUtf8(bytes));
}

// Writes an object with the text and its value. The value is null for a text not in normal form,
// so the key is there either way and str8tobin is called only on normal words.
void appendJsonWord(std::string& out, std::string_view bytes) {
    out += "{\"text\": ";
    appendJsonText(out, bytes);
    out += ", \"value\": ";
    out += isNormalWord(bytes) ? std::to_string(str8tobin(bytes)) : "null";
    out += '}';
}

// The JSON is put together by hand. Separators are written before each element except the first,
// so no comma is left trailing after the last one.
std::string writeJson(std::span<const TraceRun> runs) {
    std::string out = "{\n  \"runs\": [";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const TraceRun& run = runs[r];
        out += r > 0 ? ",\n" : "\n";
        out += "    {\n      \"run\": " + std::to_string(r + 1) + ",\n      \"rows\": [";
        for (std::size_t i = 0; i < run.size(); ++i) {
            const TraceRow row = run.row(i);
            out += i > 0 ? ",\n" : "\n";
            out += "        {\"step\": " + std::to_string(row.step) +
                   ", \"cell\": " + std::to_string(row.cell) + ", \"cir\": ";
            appendJsonText(out, row.cir);
            out += ", \"code\": ";
            appendJsonText(out, row.operation);
            out += ", \"address\": ";
            appendJsonText(out, row.address);
            out += ", \"instruction\": ";
            appendJsonString(out, row.name);
            out += ", \"registers\": {";
            for (std::size_t k = 0; k < traceOrder.size(); ++k) {
                if (k > 0) {
                    out += ", ";
                }
                appendJsonString(out, registerKey(traceOrder[k]));
                out += ": ";
                appendJsonWord(out, registerText(row, traceOrder[k]));
            }
            out += "}, \"changed\": ";
            if (row.changedCell >= 0) {
                out += "{\"cell\": " + std::to_string(row.changedCell) + ", \"old\": ";
                appendJsonText(out, row.oldText);
                out += ", \"new\": ";
                appendJsonText(out, row.newText);
                out += '}';
            } else {
                out += "null";
            }
            out += '}';
        }
        // With no rows the bracket closes at once, giving "[]"; otherwise it goes on a line of its
        // own. The runs list below is closed the same way.
        out += run.empty() ? "],\n" : "\n      ],\n";
        out += "      \"end\": ";
        // The ending's name is for programs to compare; "summary" further down carries the same
        // ending as a sentence.
        appendJsonString(out, endName(run.end));
        out += ",\n      \"message\": ";
        if (run.message.empty()) {
            out += "null";
        } else {
            appendJsonText(out, run.message);
        }
        out += ",\n      \"instructions\": " + std::to_string(run.size()) +
               ",\n      \"jumps\": " + std::to_string(run.jumps) + ",\n      \"summary\": ";
        appendJsonString(out, describeEnd(run));
        out += "\n    }";
    }
    out += runs.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace

// The view points at a constant, so it stays valid for the whole program.
std::string_view traceHtmlStart() {
    return htmlHead;
}

std::string traceText(std::string_view text) {
    return cutText(text);
}

// Puts row i together from its stored numbers. The index is not checked, so i must be below
// size(). The instruction text is set before its operation and address parts, which are cut from
// it.
TraceRow TraceRun::row(std::size_t i) const {
    const Row& stored = rows_[i];
    TraceRow row;
    // Steps count from 1 and are not stored: row 0 is step 1. Rows brought in by append are
    // therefore numbered by their new place.
    row.step = static_cast<int>(i + 1);
    row.cell = stored.cell;
    for (std::size_t r = 0; r < registerCount; ++r) {
        row.registers[r] = textOf(stored.registers[r]);
    }
    row.cir = row.registers[static_cast<std::size_t>(Register::cir)];
    row.operation = operationCode(row.cir);
    row.address = addressPart(row.cir);
    row.name = name(i);
    row.changedCell = stored.changedCell;
    // Without a change the stored references keep their default 0, which textOf would read as the
    // normal word of value 0. The check leaves both texts empty instead.
    if (stored.changedCell >= 0) {
        row.oldText = textOf(stored.oldText);
        row.newText = textOf(stored.newText);
    }
    return row;
}

std::string_view TraceRun::name(std::size_t i) const {
    const TextRef cir = rows_[i].registers[static_cast<std::size_t>(Register::cir)];
    // Below 256 the reference is the word's value itself, so its upper four bits pick the
    // instruction without building any text: 0x35 looks up entry 3. A null entry means that code
    // has no instruction.
    if (cir < otherTextBase) {
        const Instruction* instruction = instructionsByValue[cir >> 4];
        return instruction != nullptr ? instruction->name : noInstructionName;
    }
    // A text not in normal form has no value to index with, so its operation part is looked up as
    // text.
    return instructionName(operationCode(textOf(cir)));
}

// Copies rows only; this run's ending, message and jumps stay as they are. A `first` at or past
// the other run's size adds nothing.
void TraceRun::append(const TraceRun& other, std::size_t first) {
    const auto mapped = [this, &other](TextRef ref) {
        // References from 256 up are indexes into the other run's texts and mean nothing here, so
        // the text is looked up there and kept here under its own index. It goes to keepKept
        // rather than keep because it was cut when first recorded; a cut text is longer than the
        // limit and would be cut again.
        return ref < otherTextBase ? ref : keepKept(other.textOf(ref));
    };
    for (std::size_t i = first; i < other.rows_.size(); ++i) {
        Row row = other.rows_[i];
        for (TextRef& ref : row.registers) {
            ref = mapped(ref);
        }
        row.oldText = mapped(row.oldText);
        row.newText = mapped(row.newText);
        rows_.push_back(row);
    }
}

// A text of exactly traceTextLimit characters is still kept whole. Shorter ones skip traceText,
// which would build a string each time.
TraceRun::TextRef TraceRun::keep(std::string_view text) {
    return text.size() <= traceTextLimit ? keepKept(text) : keepKept(traceText(text));
}

// Returns 256 plus the index, so the first text kept is 256 and the third 258, clear of the 256
// normal values. The search counts from size() down to 1 and reads i - 1, since an unsigned index
// could not go below zero to end the loop.
TraceRun::TextRef TraceRun::keepKept(std::string_view kept) {
    // A run meets few texts not in normal form (those its cells and registers began with, and
    // the address forms made of them), and the latest is the likeliest again.
    for (std::size_t i = texts_.size(); i > 0; --i) {
        if (texts_[i - 1] == kept) {
            return otherTextBase + static_cast<TextRef>(i - 1);
        }
    }
    texts_.emplace_back(kept);
    return otherTextBase + static_cast<TextRef>(texts_.size() - 1);
}

// Holds only a reference, so the machine must outlive the recorder. Its cells must be loaded by
// now, because start() copies them as the texts that later changes are measured against.
TraceRecorder::TraceRecorder(const MachineState& state) : state_(state) {
    start();
}

void TraceRecorder::start() {
    for (int i = 0; i < cellCount; ++i) {
        cells_[static_cast<std::size_t>(i)].assign(state_.cellWord(i));
    }
    // Spares the first rows of a run repeated reallocation while the program is being timed by
    // nothing but its own steps.
    run_.rows_.reserve(firstRows);
}

// Reads the registers as they stand when called, so it must be called after the instruction has
// done its work and before the next one begins. A negative storedCell means nothing was stored.
void TraceRecorder::instructionEnded(int cell, int storedCell, bool /*jumped*/) {
    TraceRun::Row& row = run_.rows_.emplace_back();
    // Eight bits are enough for cells 0 to 7 and the -1 that means none.
    row.cell = static_cast<std::int8_t>(cell);
    for (std::size_t r = 0; r < registerCount; ++r) {
        row.registers[r] = run_.refOf(state_.word(static_cast<Register>(r)));
    }
    if (storedCell >= 0) {
        Word& before = cells_[static_cast<std::size_t>(storedCell)];
        const Word& after = state_.cellWord(storedCell);
        // Storing the text a cell already held is no change: changedCell stays -1 and the table
        // shows nothing.
        if (!(before == after)) {
            row.changedCell = static_cast<std::int8_t>(storedCell);
            row.oldText = run_.refOf(before);
            row.newText = run_.refOf(after);
            // Comes after the old text has been recorded, and brings the copy up to date so that
            // the next store to this cell is compared with this text and not with the one from the
            // start.
            before.assign(after);
        }
    }
}

// Leaves the rows alone and adds only what is known once the run is over. Call it before take(),
// which would otherwise hand over a run with the default ending.
void TraceRecorder::finish(const RunResult& result) {
    run_.end = result.end;
    run_.message = result.message;
    run_.jumps = result.jumps;
    ended_ = true;
}

bool TraceRecorder::ended() const {
    return ended_;
}

const TraceRun& TraceRecorder::current() const {
    return run_;
}

TraceRun TraceRecorder::take() {
    // Leaves an empty run behind, so the same recorder can record again.
    TraceRun taken = std::exchange(run_, TraceRun{});
    // A kept run holds little room for rows that will never come (the window keeps 100).
    if (taken.rows_.capacity() - taken.rows_.size() > taken.rows_.size() / 4) {
        taken.rows_.shrink_to_fit();
    }
    ended_ = false;
    // Copies the machine's cells as they are at this moment, which become the starting texts for
    // the next recording.
    start();
    return taken;
}

TraceRun traceProgram(const ProgramCells& program) {
    // A run straight through, as Run starts it: no step messages. (Kept out of the cycle's
    // header: a front end the cycle's code can see invites the compiler to guess it at every
    // step mode question.)
    class StraightRun final : public CycleFrontEnd {
    public:
        bool stepmode() override { return false; }
        void showstep(std::string_view) override {}
    };
    MachineState state;
    loadCells(state, program);
    StraightRun frontEnd;
    // Made after loadCells, so its copies hold the program's cells; made earlier, it would report
    // the first store to a cell against the text from before loading.
    TraceRecorder recorder(state);
    // run() goes first, calling the recorder after each instruction, and its result then closes
    // the recording.
    recorder.finish(run(state, frontEnd, &recorder));
    return recorder.take();
}

std::string writeTrace(std::span<const TraceRun> runs, TraceFormat format) {
    switch (format) {
    case TraceFormat::text:
        return writeText(runs);
    case TraceFormat::csv:
        return writeCsv(runs);
    case TraceFormat::markdown:
        return writeMarkdown(runs);
    case TraceFormat::html:
        return writeHtml(runs);
    case TraceFormat::json:
        return writeJson(runs);
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new format lacks its case.
    return {};
}

// The result is UTF-8 but not escaped, so writers escape it like a cell. The message is added in
// brackets only for endings that show one. The instruction count is the number of rows: four rows
// and one jump end in "after 4 instructions and 1 jump."
std::string describeEnd(const TraceRun& run) {
    const Ending& end = ending(run.end);
    std::string what(end.sentence);
    if (end.showsMessage) {
        what += " (" + latin1ToUtf8(run.message) + ")";
    }
    return what + " after " + counted(run.size(), "instruction", "instructions") + " and " +
           counted(static_cast<std::size_t>(run.jumps), "jump", "jumps") + ".";
}

} // namespace kestrix
