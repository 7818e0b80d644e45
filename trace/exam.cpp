/*
 * Lays out a recorded run as a table with one starting row and one row per instruction, and writes
 * that table as text, CSV, Markdown, HTML or JSON. Columns are picked by key or derived from the
 * run, and examTable then replays the run's cell changes over the program's cells to fill the
 * rows. From there the writers need only the table, not the run. Text, Markdown and HTML share the
 * step labels and the value wording of examText, while CSV and JSON take the stored words directly
 * and give text and number separately.
 */
#include "exam.h"

#include "cpu/instructions.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "trace/textout.h"

#include <algorithm>
#include <array>

namespace kestrix {

namespace {

// The key most exam tables use for ACCU1.
constexpr std::string_view accKey = "acc";

// Indexed by cell number, so the order matters: cell 5 is headed "Cell 0101", the address as an
// instruction spells it.
constexpr std::array<std::string_view, cellCount> cellHeadings{
    "Cell 0000", "Cell 0001", "Cell 0010", "Cell 0011",
    "Cell 0100", "Cell 0101", "Cell 0110", "Cell 0111"};

// The words of the tables meant for reading; CSV and JSON spell their own in lower case.
constexpr std::string_view stepHeading = "Step";
constexpr std::string_view startLabel = "Start";
constexpr std::string_view endLabel = "End";

// An engaged reg is what marks a register column; cell stays at -1 and is not looked at then.
ExamColumn registerColumn(Register r) {
    return {registerKey(r), registerLabel(r), r, -1};
}

ExamColumn cellColumn(int cell) {
    const auto i = static_cast<std::size_t>(cell);
    return {cellKeys[i], cellHeadings[i], std::nullopt, cell};
}

// The same register that registerColumn(Register::accu1) gives, under the exam's shorter key and
// heading.
ExamColumn accColumn() {
    return {accKey, "ACC", Register::accu1, -1};
}

// The cell an address part names for an operand, as the cycle reads it: "0000" to "0111".
int namedCell(std::string_view address) {
    // Gives -1 for whatever is not four binary digits, an empty address included, so callers need
    // only test the sign.
    if (address.size() != 4) {
        return -1;
    }
    int bits = 0;
    for (const char c : address) {
        if (c != '0' && c != '1') {
            return -1;
        }
        // Each digit doubles what came before: "0101" goes 0, 1, 2, 5.
        bits = bits * 2 + (c - '0');
    }
    // Four digits reach 15, but "1000" and above lie past the last cell and name none.
    return bits < cellCount ? bits : -1;
}

// For the other operations the address part is not counted as an operand, even if its digits would
// name a cell.
bool takesOperand(Operation operation) {
    switch (operation) {
    case Operation::load:
    case Operation::add:
    case Operation::store:
    case Operation::sub:
    case Operation::mul:
    case Operation::div:
        return true;
    default:
        return false;
    }
}

// Walking the marks by index gives the order and lists a cell once however often the run touched
// it; no marks give an empty list.
std::vector<int> ascending(std::array<bool, cellCount> marked) {
    std::vector<int> cells;
    for (int i = 0; i < cellCount; ++i) {
        if (marked[static_cast<std::size_t>(i)]) {
            cells.push_back(i);
        }
    }
    return cells;
}

// Row 0 stands before the first instruction, so the row number is also the step number counted
// from 1.
std::string stepLabel(std::size_t r) {
    return r == 0 ? std::string(startLabel) : std::to_string(r);
}

// The step heading comes first, so column c of the table lands at position c + 1, here and in
// valueRow.
std::vector<std::string> headingRow(const ExamTable& table) {
    std::vector<std::string> headings{std::string(stepHeading)};
    for (const ExamColumn& column : table.columns) {
        headings.emplace_back(column.heading);
    }
    return headings;
}

std::vector<std::string> valueRow(const ExamTable& table, std::size_t r) {
    std::vector<std::string> cells{stepLabel(r)};
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        cells.push_back(examText(table, r, c));
    }
    return cells;
}

void appendMarkdownCells(std::string& out, const std::vector<std::string>& cells) {
    out += '|';
    for (const std::string& cell : cells) {
        out += ' ';
        appendMarkdownLine(out, cell);
        out += " |";
    }
    out += '\n';
}

// Works in two passes, since a column's width is known only once all its cells have been made.
std::string writeText(const ExamTable& table) {
    std::vector<std::vector<std::string>> rows{headingRow(table)};
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        rows.push_back(valueRow(table, r));
        for (std::string& cell : rows.back()) {
            // Converted before the widths are measured, so that the padding fits the text that is
            // really written.
            cell = terminalText(cell);
        }
    }
    std::vector<std::size_t> widths(rows.front().size());
    for (const auto& cells : rows) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(cells[i]));
        }
    }
    std::string out = "Run 1\n";
    for (const auto& cells : rows) {
        appendAlignedRow(out, cells, widths);
    }
    return out + "End: " + table.end + "\n";
}

// Each table column becomes two fields, the word and its number: three columns give 1 + 2 * 3 = 7
// fields in a record.
std::string writeCsv(const ExamTable& table) {
    std::vector<std::string> headings{"step"};
    for (const ExamColumn& column : table.columns) {
        headings.emplace_back(column.key);
        headings.push_back(std::string(column.key) + " value");
    }
    std::string out;
    appendCsvRow(out, headings);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::vector<std::string> fields{r == 0 ? std::string("start") : std::to_string(r)};
        for (const WordText& text : table.rows[r]) {
            fields.push_back(latin1ToUtf8(text));
            // The number is left empty for text that is not a normal word, which keeps the field
            // count while not passing off a number.
            fields.push_back(isNormalWord(text) ? std::to_string(str8tobin(text)) : "");
        }
        appendCsvRow(out, fields);
    }
    // Padded with empty fields to the heading's length, so the closing record has as many fields
    // as the others.
    std::vector<std::string> last(headings.size());
    last[0] = "end";
    last[1] = table.end;
    appendCsvRow(out, last);
    return out;
}

// Separators are written before an element, not after it, so the last one leaves no trailing
// comma. A step is a number except in the starting row, where it is the string "start", and text
// that is not a normal word has the value null.
std::string writeJson(const ExamTable& table) {
    std::string out = "{\n  \"runs\": [\n    {\n      \"run\": 1,\n      \"columns\": [";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        out += c > 0 ? ", " : "";
        out += "{\"key\": ";
        appendJsonString(out, table.columns[c].key);
        out += ", \"heading\": ";
        appendJsonString(out, table.columns[c].heading);
        out += '}';
    }
    out += "],\n      \"rows\": [";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += r > 0 ? ",\n" : "\n";
        out += "        {\"step\": ";
        out += r == 0 ? std::string("\"start\"") : std::to_string(r);
        out += ", \"values\": {";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const WordText& text = table.rows[r][c];
            out += c > 0 ? ", " : "";
            appendJsonString(out, table.columns[c].key);
            out += ": {\"text\": ";
            appendJsonString(out, latin1ToUtf8(text));
            out += ", \"value\": ";
            out += isNormalWord(text) ? std::to_string(str8tobin(text)) : "null";
            out += '}';
        }
        out += "}}";
    }
    out += "\n      ],\n      \"summary\": ";
    appendJsonString(out, table.end);
    out += "\n    }\n  ]\n}\n";
    return out;
}

} // namespace

// The keys are tried in turn: the exam's own name for ACCU1, the registers, then the cells. A key
// that fits none gives nullopt.
std::optional<ExamColumn> examColumn(std::string_view key) {
    if (key == accKey) {
        return accColumn();
    }
    if (const std::optional<Register> r = registerWithKey(key)) {
        return registerColumn(*r);
    }
    if (const int cell = cellWithKey(key); cell >= 0) {
        return cellColumn(cell);
    }
    return std::nullopt;
}

std::string examColumnKeys() {
    std::string keys;
    for (const RegisterName& name : registerNames) {
        keys += std::string(name.key) + ", ";
    }
    return keys + std::string(accKey) + ", " + std::string(cellKeys.front()) + " to " +
           std::string(cellKeys.back());
}

// Goes by the instruction in CIR at each step, not by the program's text, so an instruction the
// run did not reach adds nothing. STORE targets count as well as cells read; unknown operation
// codes are passed over.
std::vector<int> operandCells(const TraceRun& run) {
    std::array<bool, cellCount> used{};
    for (std::size_t i = 0; i < run.size(); ++i) {
        const std::string_view cir = run.text(i, Register::cir);
        const Instruction* instruction = findInstruction(operationCode(cir));
        if (instruction != nullptr && takesOperand(instruction->operation)) {
            if (const int cell = namedCell(addressPart(cir)); cell >= 0) {
                used[static_cast<std::size_t>(cell)] = true;
            }
        }
    }
    return ascending(used);
}

// The steps must be taken in run order, because a store hides only the reads after it. With LOAD
// 6, ADD 7, STORE 5, LOAD 5 the result is 6 and 7: cell 5 is read, but by then holds what the run
// put there.
std::vector<int> inputCells(const TraceRun& run) {
    std::array<bool, cellCount> read{};
    std::array<bool, cellCount> stored{};
    for (std::size_t i = 0; i < run.size(); ++i) {
        const std::string_view cir = run.text(i, Register::cir);
        const Instruction* instruction = findInstruction(operationCode(cir));
        const int cell = namedCell(addressPart(cir));
        if (instruction == nullptr || !takesOperand(instruction->operation) || cell < 0) {
            continue;
        }
        const auto c = static_cast<std::size_t>(cell);
        if (instruction->operation == Operation::store) {
            stored[c] = true;
        } else if (!stored[c]) {
            // A later store does not clear this mark; the run has already depended on the cell's
            // first value.
            read[c] = true;
        }
    }
    return ascending(read);
}

// Takes the cell each step was fetched from, so a loop that runs through a cell many times lists
// it once.
std::vector<int> instructionCells(const TraceRun& run) {
    std::array<bool, cellCount> fetched{};
    for (std::size_t i = 0; i < run.size(); ++i) {
        fetched[static_cast<std::size_t>(run.cell(i))] = true;
    }
    return ascending(fetched);
}

std::vector<ExamColumn> defaultExamColumns(const TraceRun& run) {
    std::vector<ExamColumn> columns{registerColumn(Register::pc), registerColumn(Register::cir),
                                    accColumn()};
    for (const int cell : operandCells(run)) {
        columns.push_back(cellColumn(cell));
    }
    return columns;
}

// The test for row 0 comes first and keeps rows[r - 1] in range. Texts are compared, so storing
// the value a cell already had is no change.
bool ExamTable::changed(std::size_t r, std::size_t c) const {
    return r > 0 && rows[r][c] != rows[r - 1][c];
}

// Registers are read from the run at each step, but for memory the run is asked only for the cell
// a step changed. The array of cells therefore carries the memory forward from row to row, and the
// table ends up with run.size() + 1 rows.
ExamTable examTable(const ProgramCells& program, const TraceRun& run,
                    std::vector<ExamColumn> columns) {
    ExamTable table;
    table.columns = std::move(columns);
    std::array<WordText, cellCount> cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = traceText(program[i]);
    }
    // A fresh machine's registers: the run starts from "00000000" in each.
    const WordText fresh = bintostr8(0);
    // Holds cells by reference, so each call copies the memory as it stands at that moment; the
    // caller supplies where register texts come from.
    const auto rowOf = [&table, &cells](const auto& registerText) {
        std::vector<WordText> row;
        for (const ExamColumn& column : table.columns) {
            row.push_back(column.reg ? registerText(*column.reg)
                                     : cells[static_cast<std::size_t>(column.cell)]);
        }
        return row;
    };
    // Has to come before the loop, while cells still holds the program as loaded.
    table.rows.push_back(rowOf([&fresh](Register) { return fresh; }));
    for (std::size_t i = 0; i < run.size(); ++i) {
        // Applied before the row is made, so a STORE shows its result in its own row. A negative
        // number means the step changed no cell.
        if (const int changed = run.changedCell(i); changed >= 0) {
            cells[static_cast<std::size_t>(changed)] = WordText(run.newText(i));
        }
        table.rows.push_back(rowOf([&run, i](Register r) { return WordText(run.text(i, r)); }));
    }
    table.end = describeEnd(run);
    return table;
}

// Only a register column can be shown without its number; a memory cell gets one even where it
// holds an instruction.
std::string examText(const ExamTable& table, std::size_t r, std::size_t c) {
    const ExamColumn& column = table.columns[c];
    const WordText& text = table.rows[r][c];
    if (column.reg && registerName(*column.reg).field == WordField::instruction) {
        return latin1ToUtf8(shownText(text));
    }
    return latin1ToUtf8(withValue(text));
}

void appendExamMarkdown(std::string& out, const ExamTable& table, const ExamBlank& blank,
                        bool withEnd) {
    const std::vector<std::string> headings = headingRow(table);
    appendMarkdownCells(out, headings);
    out += '|';
    for (std::size_t i = 0; i < headings.size(); ++i) {
        // The colon right-aligns the step column; the value columns keep the default alignment.
        out += i == 0 ? " ---: |" : " --- |";
    }
    out += '\n';
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += "| " + stepLabel(r) + " |";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            out += ' ';
            // The blank is tested before it is called, since calling an empty std::function
            // throws. It is asked about the starting row too, and its column numbers leave out the
            // step column.
            if (const std::optional<std::string> left = blank ? blank(r, c) : std::nullopt) {
                out += *left;
            } else {
                appendMarkdownLine(out, examText(table, r, c));
            }
            out += " |";
        }
        out += '\n';
    }
    if (withEnd) {
        // Filled up with empty cells to the width of the heading, with the end's words under the
        // first value column.
        std::vector<std::string> last(headings.size());
        last[0] = endLabel;
        last[1] = table.end;
        appendMarkdownCells(out, last);
    }
}

// Follows the same rows and the same use of blank as appendExamMarkdown, so a change to one
// usually belongs in the other.
void appendExamHtml(std::string& out, const ExamTable& table, const ExamBlank& blank,
                    bool withEnd) {
    out += "<table>\n<thead><tr>";
    for (const std::string& heading : headingRow(table)) {
        out += "<th>";
        appendHtml(out, heading);
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += "<tr><td>" + stepLabel(r) + "</td>";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            if (const std::optional<std::string> left = blank ? blank(r, c) : std::nullopt) {
                out += "<td class=\"blank\">" + *left + "</td>";
            } else {
                out += "<td>";
                appendHtml(out, examText(table, r, c));
                out += "</td>";
            }
        }
        out += "</tr>\n";
    }
    if (withEnd) {
        // The label takes the step column and the words span all the value columns: with five of
        // those, colspan is 5.
        out += "<tr class=\"end\"><td>" + std::string(endLabel) + "</td><td colspan=\"" +
               std::to_string(table.columns.size()) + "\">";
        appendHtml(out, table.end);
        out += "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

// Markdown and HTML add only the title and page around the table functions, called without a blank
// so that every value shows. Each listed format returns from the switch; the empty string is left
// for a value outside them.
std::string writeExamTrace(const ExamTable& table, TraceFormat format) {
    switch (format) {
    case TraceFormat::text:
        return writeText(table);
    case TraceFormat::csv:
        return writeCsv(table);
    case TraceFormat::markdown: {
        std::string out = "## Run 1\n\n";
        appendExamMarkdown(out, table);
        return out;
    }
    case TraceFormat::html: {
        std::string out(traceHtmlStart());
        out += "<h2>Run 1</h2>\n";
        appendExamHtml(out, table);
        return out + "</body>\n</html>\n";
    }
    case TraceFormat::json:
        return writeJson(table);
    }
    return {};
}

} // namespace kestrix
