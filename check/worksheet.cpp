/*
 * Turns one program into a printable exercise with its answer key, as HTML, Markdown or Moodle
 * XML. The program is run once to record its path, and then either that program or variants with
 * other data become sheets, each holding its own cells, run and table. An empty listing makes a
 * sheet a trace exercise, and a filled one makes it an ordering exercise; the writers branch on
 * that alone. The HTML and Moodle writers share the same task and key builders and differ in the
 * callbacks that fill the boxes. One seeded generator serves the variants first and the shuffles
 * after them, so the order of draws is part of the result.
 */
#include "worksheet.h"

#include "cpu/instructions.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "trace/textout.h"
#include "trace/trace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <set>

namespace kestrix {

namespace {

// Tries per sheet before the generator gives up: a path that few values keep (a loop that runs
// an exact number of times) still finds its sheets well within this.
constexpr int triesPerVariant = 2000;

// One sheet: its program, its run and the run's table; for a Parsons sheet, the order in which
// its instruction cells are listed.
struct Sheet {
    // The run and the table are made from these cells, so changing a cell afterwards would leave
    // the sheet contradicting its own key.
    ProgramCells cells;
    TraceRun run;
    ExamTable table;
    // Stays empty on a trace sheet, and the writers test exactly that to choose the kind of
    // exercise.
    std::vector<int> listed; // the instruction cells in the sheet's order, labelled A, B, ...
};

// Position 0 gives "A", 1 gives "B". Cell numbers run from 0 to 7, so no letter past H is needed
// while each cell is listed once.
std::string label(std::size_t k) {
    return std::string(1, static_cast<char>('A' + k));
}

// Characters 1 to 8 of a cell, read as an instruction: "LOAD 0110".
std::string instructionReading(std::string_view text) {
    // The lookup gives null for a code that names no instruction; the reading then uses the
    // general name and still shows the address part.
    const Instruction* instruction = findInstruction(operationCode(text));
    std::string reading(instruction != nullptr ? instruction->name : noInstructionName);
    // STOP's address part means nothing, and an exam writes STOP alone.
    if (const std::string_view address = addressPart(text);
        !address.empty() && (instruction == nullptr || instruction->operation != Operation::stop)) {
        reading += " ";
        // The address is single-byte Latin-1 text, so it has to be converted while being appended
        // to a UTF-8 string.
        appendLatin1(reading, address);
    }
    return reading;
}

std::string cellContents(std::string_view text) {
    return latin1ToUtf8(shownText(traceText(text)));
}

// The path a run takes through the cells, and how it ends: what a variant must keep.
bool samePath(const TraceRun& a, const TraceRun& b) {
    // The lengths are compared first, which keeps the index in range for both runs in the loop
    // below. Register and cell values are left out, because variants are meant to differ there.
    if (a.size() != b.size() || a.end != b.end || a.message != b.message || a.jumps != b.jumps) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.cell(i) != b.cell(i)) {
            return false;
        }
    }
    return true;
}

// Tries before the values' range doubles.
constexpr int triesPerRange = 500;

// The values a sheet's data take: first up to twice the largest the teacher gave (at least 15),
// so that the sheets are on the teacher's scale; a range that holds too few sheets doubles
// with the tries, up to every word.
std::uint64_t valueRange(const ProgramCells& program, const std::vector<int>& inputs, int tries) {
    // Starting from 7 gives 2 * 7 + 2 = 16, so the values drawn are 0 to 15 even when the given
    // data are all zero. With a largest value of 20 the first range is 42, that is 0 to 41.
    int largest = 7;
    for (const int cell : inputs) {
        largest = std::max(largest, str8tobin(program[static_cast<std::size_t>(cell)]));
    }
    // The step is taken from the tries so far: tries 0 to 499 use the base range, 500 to 999 twice
    // that, and so on. Holding the shift at 8 keeps it from overflowing however many tries are
    // made; the 256 below then caps the range at the values 0 to 255.
    const int doublings = std::min(8, tries / triesPerRange);
    return static_cast<std::uint64_t>(std::min(256, (2 * largest + 2) << doublings));
}

// Runs the cells once and builds the table from that same run. With no columns asked for, the
// defaults are chosen from the run, so they can depend on what the program did.
Sheet makeSheet(const ProgramCells& cells, const std::vector<ExamColumn>& columns) {
    Sheet sheet{cells, traceProgram(cells), {}, {}};
    sheet.table =
        examTable(cells, sheet.run, columns.empty() ? defaultExamColumns(sheet.run) : columns);
    return sheet;
}

// The instruction cells in an order of the generator's, other than their own where they
// differ at all.
std::vector<int> shuffled(const std::vector<int>& cells, const ProgramCells& program,
                          SeededRandom& random) {
    // Orders are compared by the texts they list, not by cell number: swapping two cells that hold
    // the same instruction would look unshuffled to a pupil.
    const auto texts = [&program](const std::vector<int>& order) {
        std::vector<WordText> listed;
        for (const int cell : order) {
            listed.push_back(program[static_cast<std::size_t>(cell)]);
        }
        return listed;
    };
    std::vector<int> order = cells;
    // Counts the different texts. With fewer than two of them no order can look different, and the
    // loop below would never end without this check.
    std::set<WordText> distinct;
    for (const int cell : cells) {
        distinct.insert(program[static_cast<std::size_t>(cell)]);
    }
    // A Fisher-Yates shuffle: each position from the last down to the second swaps with one at or
    // before it. A result that reads like the program's own order is shuffled again, which takes
    // further numbers from the generator and so affects the sheets that follow.
    do {
        for (std::size_t i = order.size(); i > 1; --i) {
            std::swap(order[i - 1], order[static_cast<std::size_t>(random.below(i))]);
        }
    } while (distinct.size() > 1 && texts(order) == texts(cells));
    return order;
}

// Row 0 of the table is the starting row and row r is the state after step r, so a row index can
// be looked up directly among the steps. The binary search needs blankSteps in ascending order.
bool isBlank(const WorksheetOptions& options, const ExamTable& table, std::size_t r,
             std::size_t c) {
    switch (options.blanks) {
    case Blanks::changed:
        return table.changed(r, c);
    case Blanks::all:
        return r > 0;
    case Blanks::rows:
        return std::binary_search(options.blankSteps.begin(), options.blankSteps.end(),
                                  static_cast<int>(r));
    }
    return false;
}

// The number is added only when there are several sheets: the first of three reads "Title: sheet 1
// of 3". Sheet and key use the same heading, which is how a teacher matches them.
std::string sheetHeading(const WorksheetOptions& options, std::size_t k, std::size_t count) {
    std::string heading = options.title;
    if (count > 1) {
        heading += ": sheet " + std::to_string(k + 1) + " of " + std::to_string(count);
    }
    return heading;
}

// The task texts go into the HTML without escaping, so they must stay free of markup characters.
constexpr std::string_view traceTask =
    "Trace the program from the starting row: fill in each empty box with the value the "
    "register or cell holds after the instruction of its step.";
constexpr std::string_view parsonsTask =
    "The program's instructions are listed out of order. Write the letter of each instruction "
    "beside the cell it belongs in, so that the program runs as it should.";
constexpr std::string_view keyHeading = "Answer key";

// ---- HTML, the printed sheets; Moodle's question text is the same HTML.

constexpr std::string_view htmlStyle = R"(<style>
@page { margin: 15mm; }
body { font-family: sans-serif; font-size: 10pt; color: #000; background: #fff; margin: 0; }
section { break-after: page; }
section:last-of-type { break-after: auto; }
h1 { font-size: 1.35em; margin: 0 0 0.3em; }
h2 { font-size: 1.05em; margin: 0.8em 0 0.3em; }
p { margin: 0.3em 0; }
p.pupil { margin: 0.6em 0 0.8em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #000; padding: 0.12em 0.45em; text-align: left; }
th { border-bottom-width: 2px; }
td { font-family: monospace; white-space: nowrap; }
td.blank { min-width: 7.5em; }
tr { break-inside: avoid; }
tr.end td { font-family: sans-serif; font-weight: bold; white-space: normal; }
@media screen { section { margin: 1.5em; padding-bottom: 1.5em; border-bottom: 1px dashed #888; } }
</style>
)";

// The texts are escaped here, so cells that carry ready-made markup or box placeholders must not
// pass through this function.
void appendHtmlRow(std::string& out, const std::vector<std::string>& cells) {
    out += "<tr>";
    for (const std::string& cell : cells) {
        out += "<td>";
        appendHtml(out, cell);
        out += "</td>";
    }
    out += "</tr>\n";
}

// Leaves the table and its body open; the caller adds the rows and the closing tags. Headings are
// written unescaped, which suits the fixed words passed in.
void appendHtmlHeadings(std::string& out, const std::vector<std::string_view>& headings) {
    out += "<table>\n<thead><tr>";
    for (const std::string_view heading : headings) {
        out += "<th>" + std::string(heading) + "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
}

// The program's cells; on a Parsons sheet the instruction cells are left for the letters.
void appendHtmlProgram(std::string& out, const Sheet& sheet, const ExamBlank& blank) {
    // Looked up by binary search below, so this relies on the cells coming in ascending order.
    const std::vector<int> instructions = instructionCells(sheet.run);
    appendHtmlHeadings(out, {"Cell", "Contents", "Instruction"});
    for (int i = 0; i < cellCount; ++i) {
        const std::string_view text = sheet.cells[static_cast<std::size_t>(i)];
        const bool instruction = std::binary_search(instructions.begin(), instructions.end(), i);
        // On an ordering sheet both the contents and the reading are withheld, since either would
        // give the answer away. Data cells are still shown in full.
        if (!sheet.listed.empty() && instruction) {
            // The callback gets the cell number as its row and 0 as its column. Its text goes in
            // unescaped, so it must be valid HTML already; no value gives an empty box.
            out += "<tr><td>" + std::string(cellAddress(i)) + "</td><td class=\"blank\">" +
                   blank(static_cast<std::size_t>(i), 0).value_or("") + "</td><td></td></tr>\n";
            continue;
        }
        appendHtmlRow(out, {std::string(cellAddress(i)), cellContents(text),
                            instruction ? instructionReading(text) : std::string()});
    }
    out += "</tbody>\n</table>\n";
}

// The position in the listing decides the letter, so this has to walk the same order as lettersOf
// for the key to agree.
void appendHtmlListing(std::string& out, const Sheet& sheet) {
    appendHtmlHeadings(out, {"Letter", "Contents", "Instruction"});
    for (std::size_t k = 0; k < sheet.listed.size(); ++k) {
        const std::string_view text = sheet.cells[static_cast<std::size_t>(sheet.listed[k])];
        appendHtmlRow(out, {label(k), cellContents(text), instructionReading(text)});
    }
    out += "</tbody>\n</table>\n";
}

// The letters of a Parsons sheet that belong in a cell: its instruction's, and those of the
// same instruction listed again, which fits there as well.
std::vector<std::string> lettersOf(const Sheet& sheet, int cell) {
    std::vector<std::string> letters;
    for (std::size_t k = 0; k < sheet.listed.size(); ++k) {
        // Compares the texts rather than the cell numbers. If cells 0 and 2 hold the same
        // instruction and the listing is 2, 0, 1, then both cells accept A and B.
        if (sheet.cells[static_cast<std::size_t>(sheet.listed[k])] ==
            sheet.cells[static_cast<std::size_t>(cell)]) {
            letters.push_back(label(k));
        }
    }
    return letters;
}

// "C", or "C or D" for an instruction listed twice.
std::string letterOf(const Sheet& sheet, int cell) {
    std::string text;
    for (const std::string& letter : lettersOf(sheet, cell)) {
        text += (text.empty() ? "" : " or ") + letter;
    }
    return text;
}

// Goes through the cells in program order, not listing order, so that a teacher can check a
// pupil's column from top to bottom.
void appendHtmlParsonsKey(std::string& out, const Sheet& sheet) {
    appendHtmlHeadings(out, {"Cell", "Letter", "Contents", "Instruction"});
    for (const int cell : instructionCells(sheet.run)) {
        const std::string_view text = sheet.cells[static_cast<std::size_t>(cell)];
        appendHtmlRow(out, {std::string(cellAddress(cell)), letterOf(sheet, cell),
                            cellContents(text), instructionReading(text)});
    }
    out += "</tbody>\n</table>\n";
}

// A sheet's task as HTML: the program and the trace table to fill in, or the Parsons listing.
// traceBlank and cellBlank give the content of the boxes left for the pupil.
void appendHtmlTask(std::string& out, const Sheet& sheet, const WorksheetOptions& options,
                    const ExamBlank& traceBlank, const ExamBlank& cellBlank) {
    if (sheet.listed.empty()) {
        out += "<p>" + std::string(traceTask) + "</p>\n<h2>Program</h2>\n";
        appendHtmlProgram(out, sheet, cellBlank);
        out += "<h2>Trace table</h2>\n";
        appendExamHtml(
            out, sheet.table,
            [&](std::size_t r, std::size_t c) {
                // No value tells the table writer to print the real content; a value, even an
                // empty string, replaces it. The callback is asked only for blank boxes, which
                // lets Moodle create a box at that moment.
                return isBlank(options, sheet.table, r, c) ? traceBlank(r, c) : std::nullopt;
            },
            false);
    } else {
        out += "<p>" + std::string(parsonsTask) + "</p>\n<h2>Instructions</h2>\n";
        appendHtmlListing(out, sheet);
        out += "<h2>Program</h2>\n";
        appendHtmlProgram(out, sheet, cellBlank);
    }
}

// For a trace sheet the key is the same table with no blanks, so it always belongs to that sheet's
// own data.
void appendHtmlKey(std::string& out, const Sheet& sheet) {
    if (sheet.listed.empty()) {
        appendExamHtml(out, sheet.table);
    } else {
        appendHtmlParsonsKey(out, sheet);
    }
}

std::string writeHtml(const std::vector<Sheet>& sheets, const WorksheetOptions& options) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>";
    appendHtml(out, options.title);
    out += "</title>\n" + std::string(htmlStyle) + "</head>\n<body>\n";
    // Gives an empty string rather than no value: no value would print the answer in the trace
    // table.
    const ExamBlank empty = [](std::size_t, std::size_t) {
        return std::string();
    };
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        out += "<section class=\"sheet\">\n<h1>";
        appendHtml(out, sheetHeading(options, k, sheets.size()));
        out += "</h1>\n<p class=\"pupil\">Name: ______________________________ "
               "Date: ______________</p>\n";
        appendHtmlTask(out, sheets[k], options, empty, empty);
        out += "</section>\n";
    }
    // The keys come in a second pass, so that the pupils' pages can be printed or handed out
    // without them.
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        out += "<section class=\"key\">\n<h1>" + std::string(keyHeading) + "</h1>\n<h2>";
        appendHtml(out, sheetHeading(options, k, sheets.size()));
        out += "</h2>\n";
        appendHtmlKey(out, sheets[k]);
        out += "</section>\n";
    }
    return out + "</body>\n</html>\n";
}

// ---- Markdown, for a teacher's own documents.

void appendMarkdownRow(std::string& out, const std::vector<std::string>& cells) {
    out += '|';
    for (const std::string& cell : cells) {
        out += ' ';
        appendMarkdownLine(out, cell);
        out += " |";
    }
    out += '\n';
}

// Markdown needs the separator line straight after the heading row, with one entry per column,
// before it takes the lines as a table.
void appendMarkdownHeadings(std::string& out, const std::vector<std::string>& headings) {
    appendMarkdownRow(out, headings);
    out += '|';
    for (std::size_t i = 0; i < headings.size(); ++i) {
        out += " --- |";
    }
    out += '\n';
}

void appendMarkdownProgram(std::string& out, const Sheet& sheet) {
    const std::vector<int> instructions = instructionCells(sheet.run);
    appendMarkdownHeadings(out, {"Cell", "Contents", "Instruction"});
    for (int i = 0; i < cellCount; ++i) {
        const std::string_view text = sheet.cells[static_cast<std::size_t>(i)];
        const bool instruction = std::binary_search(instructions.begin(), instructions.end(), i);
        if (!sheet.listed.empty() && instruction) {
            // Markdown has no box content to supply, so the cell is simply left empty and no
            // callback is needed as in the HTML version.
            appendMarkdownRow(out, {std::string(cellAddress(i)), "", ""});
        } else {
            appendMarkdownRow(out, {std::string(cellAddress(i)), cellContents(text),
                                    instruction ? instructionReading(text) : std::string()});
        }
    }
}

std::string writeMarkdown(const std::vector<Sheet>& sheets, const WorksheetOptions& options) {
    std::string out;
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        const Sheet& sheet = sheets[k];
        // The rule goes between sheets only, so the document does not open with one. The blank
        // line before it matters: dashes directly under text would turn that text into a heading.
        out += k > 0 ? "\n---\n\n# " : "# ";
        appendMarkdownLine(out, sheetHeading(options, k, sheets.size()));
        out += "\n\nName: ______________________________ Date: ______________\n\n";
        if (sheet.listed.empty()) {
            out += std::string(traceTask) + "\n\n## Program\n\n";
            appendMarkdownProgram(out, sheet);
            out += "\n## Trace table\n\n";
            appendExamMarkdown(
                out, sheet.table,
                [&](std::size_t r, std::size_t c) {
                    // The type is spelled out because both branches must agree: an empty string
                    // blanks the box, while no value shows the content.
                    return isBlank(options, sheet.table, r, c) ? std::optional<std::string>("")
                                                               : std::nullopt;
                },
                false);
        } else {
            out += std::string(parsonsTask) + "\n\n## Instructions\n\n";
            appendMarkdownHeadings(out, {"Letter", "Contents", "Instruction"});
            for (std::size_t i = 0; i < sheet.listed.size(); ++i) {
                const std::string_view text =
                    sheet.cells[static_cast<std::size_t>(sheet.listed[i])];
                appendMarkdownRow(out, {label(i), cellContents(text), instructionReading(text)});
            }
            out += "\n## Program\n\n";
            appendMarkdownProgram(out, sheet);
        }
    }
    out += "\n---\n\n# " + std::string(keyHeading) + "\n";
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        const Sheet& sheet = sheets[k];
        out += "\n## ";
        appendMarkdownLine(out, sheetHeading(options, k, sheets.size()));
        out += "\n\n";
        if (sheet.listed.empty()) {
            appendExamMarkdown(out, sheet.table);
        } else {
            appendMarkdownHeadings(out, {"Cell", "Letter", "Contents", "Instruction"});
            for (const int cell : instructionCells(sheet.run)) {
                const std::string_view text = sheet.cells[static_cast<std::size_t>(cell)];
                appendMarkdownRow(out, {std::string(cellAddress(cell)), letterOf(sheet, cell),
                                        cellContents(text), instructionReading(text)});
            }
        }
    }
    return out;
}

// ---- Moodle XML: one embedded answers (Cloze) question per sheet.

// A cloze answer's own characters are taken literally after a backslash.
std::string clozeAnswer(std::string_view utf8) {
    // The backslashes go in before the HTML escaping. The other way round, a # inside a numeric
    // character reference would get a backslash and the reference would break.
    std::string escaped;
    for (const char ch : utf8) {
        if (std::string_view("\\}#~/\"").find(ch) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += ch;
    }
    std::string html;
    appendHtml(html, escaped);
    return html;
}

// A box of the question: the answers it accepts, the text and, for a word, its value.
std::string clozeBox(std::string_view text) {
    // Builds a one-mark short answer in which "=" marks a right answer and "~" separates
    // alternatives. The word 00000101 gives {1:SHORTANSWER:=00000101~=5}, so a pupil may answer in
    // binary or in decimal.
    std::string box = "{1:SHORTANSWER:=" + clozeAnswer(latin1ToUtf8(shownText(text)));
    if (isNormalWord(text)) {
        box += "~=" + std::to_string(str8tobin(text));
    }
    return box + "}";
}

// Braces in the texts shown, escaped, so that no text of a program makes a box of its own.
std::string bracesEscaped(std::string_view html) {
    // Character references still display as braces in the browser but do not open a Cloze field.
    // This must run before the real boxes are put in, or it would disable them as well.
    std::string out;
    for (const char ch : html) {
        if (ch == '{') {
            out += "&#123;";
        } else if (ch == '}') {
            out += "&#125;";
        } else {
            out += ch;
        }
    }
    return out;
}

// A box's place while the HTML is written: a control character, which appendHtml never lets
// through from a text, with the box's number.
std::string placeholder(std::size_t n) {
    // Holds no braces or markup, so it passes unchanged through bracesEscaped.
    return "\x01" + std::to_string(n) + "\x01";
}

// Copies the HTML and swaps each placeholder for its box: a marker, "12" and a marker become
// boxes[12]. Markers must come in pairs and the number must be an index into boxes; neither is
// checked here.
std::string withBoxes(std::string_view html, const std::vector<std::string>& boxes) {
    std::string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '\x01') {
            out += html[i];
            continue;
        }
        const std::size_t end = html.find('\x01', i + 1);
        std::size_t n = 0;
        std::from_chars(html.data() + i + 1, html.data() + end, n);
        out += boxes[n];
        // Stops on the closing marker, and the loop's own increment then steps past it.
        i = end;
    }
    return out;
}

// XML content of several lines: appendXml shows a line break as a picture, as it does every
// control character, so the breaks of the HTML are put between the escaped lines.
void appendXmlLines(std::string& out, std::string_view text) {
    while (!text.empty()) {
        // Without a further line break the whole rest is written and the loop ends. A break at the
        // very end is still written, after which the text is empty.
        const std::size_t end = text.find('\n');
        appendXml(out, text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        out += '\n';
        text.remove_prefix(end + 1);
    }
}

std::string writeMoodle(const std::vector<Sheet>& sheets, const WorksheetOptions& options) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        const Sheet& sheet = sheets[k];
        // New for each sheet, so that placeholder numbers start from 0 and index this sheet's
        // boxes only.
        std::vector<std::string> boxes;
        const ExamBlank traceBox = [&](std::size_t r, std::size_t c) {
            // The box takes its answer from the sheet's own table. It is stored first, so its
            // number is the new last index.
            boxes.push_back(clozeBox(sheet.table.rows[r][c]));
            return std::optional<std::string>(placeholder(boxes.size() - 1));
        };
        const ExamBlank letterBox = [&](std::size_t cell, std::size_t) {
            std::string box = "{1:SHORTANSWER:";
            for (const std::string& letter : lettersOf(sheet, static_cast<int>(cell))) {
                // The text ends in a colon only before the first letter, which therefore gets "="
                // and later ones "~=": an instruction listed as C and D gives
                // {1:SHORTANSWER:=C~=D}.
                box += (box.back() == ':' ? "=" : "~=") + letter;
            }
            boxes.push_back(box + "}");
            return std::optional<std::string>(placeholder(boxes.size() - 1));
        };
        std::string question;
        // Writing the task is what fills boxes, through the callbacks, so it has to finish before
        // withBoxes reads them.
        appendHtmlTask(question, sheet, options, traceBox, letterBox);
        std::string key;
        appendHtmlKey(key, sheet);
        out += "<question type=\"cloze\">\n<name><text>";
        appendXml(out, sheetHeading(options, k, sheets.size()));
        out += "</text></name>\n<questiontext format=\"html\"><text>";
        // The order matters: braces from the program's texts are neutralised first, then the real
        // boxes go in, and the XML escaping covers the result, including the HTML inside the
        // boxes.
        appendXmlLines(out, withBoxes(bracesEscaped(question), boxes));
        out += "</text></questiontext>\n<generalfeedback format=\"html\"><text>";
        appendXmlLines(out, "<h2>" + std::string(keyHeading) + "</h2>\n" + bracesEscaped(key));
        out += "</text></generalfeedback>\n<penalty>0.3333333</penalty>\n<hidden>0</hidden>\n"
               "</question>\n";
    }
    return out + "</quiz>\n";
}

} // namespace

// Steps the state by a fixed odd constant and mixes a copy of it; the unsigned arithmetic wraps at
// 2^64 by design. Changing a constant or a shift would change the sheets that a given seed
// produces.
std::uint64_t SeededRandom::next() {
    state_ += 0x9e3779b97f4a7c15U;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
    z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
    return z ^ (z >> 31U);
}

// In unsigned arithmetic (0 - n) % n equals 2^64 mod n. For n = 10 that is 6, so draws of 0 to 5
// are repeated and the rest divides evenly among ten remainders; for n = 16 nothing is dropped. An
// n of 0 would divide by zero.
std::uint64_t SeededRandom::below(std::uint64_t n) {
    // The numbers below 2^64 mod n are dropped, so that every remainder is as likely.
    const std::uint64_t dropped = (0 - n) % n;
    for (;;) {
        const std::uint64_t r = next();
        if (r >= dropped) {
            return r % n;
        }
    }
}

// Splits at commas and takes each item as a number or a range, so "1,3,5-7" gives 1, 3, 5, 6, 7.
// One bad item refuses the whole text, including an empty one as in "1,".
std::optional<std::vector<int>> parseSteps(std::string_view text) {
    std::set<int> steps;
    const auto number = [](std::string_view digits) -> std::optional<int> {
        int n = 0;
        const char* end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, n);
        // The number must use up all its characters, so "3x" and "3 " are refused, as are
        // overflowing numbers and steps outside 1 to worksheetSteps.
        if (error != std::errc() || stop != end || n < 1 || n > static_cast<int>(worksheetSteps)) {
            return std::nullopt;
        }
        return n;
    };
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        // Without a dash the position is npos, and substr then takes the whole item; the last step
        // is then the first one.
        const std::optional<int> first = number(item.substr(0, dash));
        const std::optional<int> last =
            dash == std::string_view::npos ? first : number(item.substr(dash + 1));
        if (!first || !last || *last < *first) {
            return std::nullopt;
        }
        // The set drops repeats and sorts, so "5-7,6,1" gives 1, 5, 6, 7. Both isBlank and the
        // range check in writeWorksheet depend on that order.
        for (int step = *first; step <= *last; ++step) {
            steps.insert(step);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return std::vector<int>(steps.begin(), steps.end());
}

std::vector<ProgramCells> pathVariants(const ProgramCells& program, int count,
                                       SeededRandom& random) {
    const TraceRun original = traceProgram(program);
    // A cell the run also fetches is an instruction, whatever else it is: it stays.
    const std::vector<int> instructions = instructionCells(original);
    std::vector<int> inputs;
    for (const int cell : inputCells(original)) {
        if (!std::binary_search(instructions.begin(), instructions.end(), cell)) {
            inputs.push_back(cell);
        }
    }
    if (inputs.empty()) {
        throw WorksheetError("the program reads no data cell, so no sheet can differ");
    }
    std::vector<ProgramCells> variants;
    // Holds the value lists already used, in the order of inputs, so that no two variants carry
    // the same data.
    std::set<std::vector<int>> taken;
    for (int tries = 0; static_cast<int>(variants.size()) < count; ++tries) {
        // The limit covers all the sheets together: three sheets share 6000 tries, so an easy
        // sheet leaves more for a hard one. A count of 0 never gets here and gives an empty list.
        if (tries == triesPerVariant * count) {
            throw WorksheetError("the program's path through the cells allowed " +
                                 std::to_string(variants.size()) +
                                 (variants.size() == 1 ? " sheet" : " sheets") + " in " +
                                 std::to_string(tries) + " tries, not " + std::to_string(count));
        }
        // Starts again from the given program each time, so values from a rejected try do not
        // linger.
        ProgramCells candidate = program;
        std::vector<int> values;
        for (const int cell : inputs) {
            // The range is worked out from the given program, not from the candidate, so it grows
            // with the tries alone and not with the values drawn.
            values.push_back(static_cast<int>(random.below(valueRange(program, inputs, tries))));
            candidate[static_cast<std::size_t>(cell)] = bintostr8(values.back());
        }
        // The duplicate test comes first because it is cheap and saves running a candidate that
        // would be dropped anyway.
        if (taken.count(values) == 0 && samePath(original, traceProgram(candidate))) {
            taken.insert(values);
            variants.push_back(candidate);
        }
    }
    return variants;
}

// The given program is always run first, even when only variants are printed. Its checks hold for
// them too, since a variant keeps the number of steps.
std::string writeWorksheet(const ProgramCells& program, const WorksheetOptions& options) {
    const Sheet first = makeSheet(program, options.columns);
    if (first.run.size() > worksheetSteps) {
        throw WorksheetError("the run takes " + std::to_string(first.run.size()) +
                             " instructions; a worksheet holds at most " +
                             std::to_string(worksheetSteps));
    }
    // The last step is the largest because the list is ascending. The test for an empty list must
    // come first, as back() needs an element.
    if (options.blanks == Blanks::rows && !options.blankSteps.empty() &&
        options.blankSteps.back() > static_cast<int>(first.run.size())) {
        throw WorksheetError("--blanks names step " + std::to_string(options.blankSteps.back()) +
                             "; the run has " + std::to_string(first.run.size()) + " instructions");
    }
    SeededRandom random(options.seed);
    std::vector<Sheet> sheets;
    if (options.variants == 0) {
        sheets.push_back(first);
    } else {
        for (const ProgramCells& cells : pathVariants(program, options.variants, random)) {
            sheets.push_back(makeSheet(cells, options.columns));
        }
    }
    if (options.parsons) {
        // The first run's instruction cells serve for each sheet: variants fetch the same cells,
        // and pathVariants changes none of those. Each sheet is still shuffled separately, so
        // neighbours can get different orders.
        const std::vector<int> instructions = instructionCells(first.run);
        for (Sheet& sheet : sheets) {
            sheet.listed = shuffled(instructions, sheet.cells, random);
        }
    }
    switch (options.format) {
    case WorksheetFormat::html:
        return writeHtml(sheets, options);
    case WorksheetFormat::markdown:
        return writeMarkdown(sheets, options);
    case WorksheetFormat::moodle:
        return writeMoodle(sheets, options);
    }
    // Reached only if the format holds a value outside the enumeration; the result is then an
    // empty string.
    return {};
}

} // namespace kestrix
