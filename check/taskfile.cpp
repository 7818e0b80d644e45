/*
 * Turns the TOML text of a task into a Task, or throws a TaskError that says what is wrong and,
 * for mistakes in the text, at which line and column. Bytes pass through three stages: a scan for
 * text that toml++ must not be given, the parse by toml++, and a walk over the resulting table
 * that checks keys, types and ranges while it fills the Task. The scan must come before the parse,
 * and its offsets are turned into the same line and column counts that toml++ uses, so messages
 * from all stages read alike. The first mistake found ends the work; nothing is collected or
 * repaired.
 */
#include "taskfile.h"

#include "cpu/registers.h"
#include "files/fileerror.h"
#include "files/guardedread.h"
#include "trace/textout.h"

#include <algorithm>
#include <cstdio>
#include <toml++/toml.h>

namespace kestrix {

namespace {

// "m0 to m7", the cells a task may name.
std::string cellRange() {
    return std::string(cellKeys.front()) + " to " + std::string(cellKeys.back());
}

// What "expect" takes: the cells, the registers as the reports list them, and the rest.
std::string expectKeys() {
    std::string keys = cellRange();
    for (const Register r : reportOrder) {
        keys += ", ";
        keys += registerKey(r);
    }
    return keys + ", end, message, changed";
}

// The quoting is left to appendJsonString, so names and values from the task file appear in
// messages the way that helper writes JSON text.
std::string inQuotes(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

// What toml++ 3.3.0 must never read: text that TOML allows nowhere, but that leads the library
// into undefined behaviour (an "unreachable" point for characters outside ASCII where it looks
// for white space; assertions on a table header without a name, such as "[=", and on "}" in a
// list) instead of an error. Found before toml++ sees the text and reported here.
struct UnsafeText {
    std::size_t cut = 0; // toml++ may read the text before this offset
    std::size_t at = 0;  // the offset the message points at
    // The message without its place: parseTask adds file, line and column from "at".
    std::string what;
};

// The characters of a TOML bare key; the scan uses them to decide whether a table name can begin
// after "[".
bool isKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// A line end is no blank here, so a "[" with nothing but blanks before the line end counts as a
// header without a name.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isAscii(char c) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass a plain comparison with
    // 0x80; the cast prevents that.
    return static_cast<unsigned char>(c) < 0x80;
}

// The character that begins at offset, when the text is UTF-8 there.
std::optional<char32_t> characterAt(std::string_view text, std::size_t offset) {
    // Bytes are read unsigned so that the comparisons and shifts below work on 0 to 255.
    const auto byte = [&text](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(offset);
    // The lead byte gives the length. Continuation bytes, 0xC0 and 0xC1 get 0 and so no character;
    // ASCII gets 0 too, so callers pass only offsets of bytes from 0x80 up.
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || offset + length > text.size()) {
        return std::nullopt;
    }
    // The mask keeps the lead byte's payload: for two bytes 0x7f >> 2 is 0x1f. With C3 A9, 0xC3
    // gives 3, then (3 << 6) | 0x29 is 0xE9, which is U+00E9.
    char32_t code = lead & (0x7fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(offset + i) & 0xc0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (byte(offset + i) & 0x3fu);
    }
    return code;
}

// "U+00A0", or "byte 0xFC (not UTF-8)".
std::string describeCharacter(std::string_view text, std::size_t offset) {
    char out[32];
    if (const std::optional<char32_t> code = characterAt(text, offset)) {
        // Four digits are the least width, not the greatest: U+1F600 comes out with all five.
        std::snprintf(out, sizeof out, "U+%04X", static_cast<unsigned>(*code));
    } else {
        std::snprintf(out, sizeof out, "byte 0x%02X (not UTF-8)",
                      static_cast<unsigned char>(text[offset]));
    }
    return out;
}

// How a text in quotes spells the character: \u00E9 or \U0001F600.
std::string escapeFor(std::string_view text, std::size_t offset) {
    char out[16];
    if (const std::optional<char32_t> code = characterAt(text, offset)) {
        // TOML's short escape holds exactly four hex digits, so characters above 0xffff need the
        // long one with eight.
        std::snprintf(out, sizeof out, *code > 0xffff ? "\\U%08X" : "\\u%04X",
                      static_cast<unsigned>(*code));
        return std::string("write it as ") + out;
    }
    // Bytes that are not UTF-8 have no escape to suggest, so the advice is about the file's
    // encoding instead.
    return "a task file is UTF-8";
}

// Where toml++ puts an offset: lines from 1, columns in characters from 1, the byte order mark
// not counted.
toml::source_position positionOf(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    // rfind gives npos when there is no line break, and npos + 1 wraps round to 0, the start of
    // the text.
    const std::size_t lineBegin = before.rfind('\n') + 1; // 0 when there is none
    // Only the first line can begin with the mark, so only there are its three bytes taken off the
    // column.
    const std::size_t bom = lineBegin == 0 && before.starts_with("\xef\xbb\xbf") ? 3 : 0;
    const std::string_view line = before.substr(lineBegin + bom);
    const auto starts = [](char c) {
        // Counts every byte but UTF-8 continuation bytes, so a character of several bytes is one
        // column.
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    };
    return toml::source_position{
        static_cast<toml::source_index>(std::count(before.begin(), before.end(), '\n') + 1),
        static_cast<toml::source_index>(std::count_if(line.begin(), line.end(), starts) + 1)};
}

// One pass over the bytes that follows TOML's structure just closely enough to know whether a byte
// stands in a comment, a text, a key or a value. It does not validate: mistakes that toml++ can
// report itself are passed over. The flags must match how toml++ reads, since a quote misjudged
// here would put all that follows in the wrong state.
std::optional<UnsafeText> findUnsafeText(std::string_view text) {
    enum class State { outside, comment, basic, multiLineBasic, literal, multiLineLiteral };
    State state = State::outside;
    std::vector<char> open; // the lists and inline tables around, innermost last
    bool lineStart = true;  // only blanks so far on this line, outside texts
    bool inKey = true;      // where toml++ reads a key or a table name, else a value
    bool inValue = false;   // where a value has begun: a quote there opens no text
    const std::size_t size = text.size();
    const std::size_t begin =
        text.starts_with("\xef\xbb\xbf") ? 3 : 0; // a byte order mark is no text
    std::size_t i = begin;
    const auto at = [&text, size](std::size_t offset, char c) {
        // The bounds check lets callers look ahead near the end of the text without testing the
        // size themselves.
        return offset < size && text[offset] == c;
    };
    const auto closes = [&](std::size_t offset, char quote) {
        // Tells three quotes in a row; used for the opening of a multi-line text as well as for
        // its end.
        return at(offset, quote) && at(offset + 1, quote) && at(offset + 2, quote);
    };
    while (i < size) {
        const char c = text[i];
        switch (state) {
        case State::outside:
            if (!isAscii(c)) {
                return UnsafeText{i, i,
                                  describeCharacter(text, i) +
                                      " outside quotes and comments, where TOML takes only ASCII"};
            }
            if (c == '#') {
                state = State::comment;
            } else if ((c == '"' || c == '\'') && (inKey || !inValue)) {
                // Within a number or a word toml++ reads on through a quote to the value's end.
                const bool multiLine = closes(i, c);
                // An empty text "" has only two quotes, so it opens as a one-line text that the
                // next quote closes.
                state = c == '"' ? (multiLine ? State::multiLineBasic : State::basic)
                                 : (multiLine ? State::multiLineLiteral : State::literal);
                // Two of the three opening quotes are skipped here and the third by the step at
                // the loop's end; otherwise they could be taken for the closing ones.
                i += multiLine ? 2 : 0;
                // A text in value position is itself the begun value; a quoted key is not, and the
                // value after its "=" is still to come.
                inValue = !inKey;
            } else if (c == '[' && lineStart && open.empty()) {
                // A table header: toml++ takes for granted that a name or "]" follows.
                const bool twice = at(i + 1, '[');
                std::size_t next = i + (twice ? 2 : 1);
                while (next < size && isBlank(text[next])) {
                    ++next;
                }
                // "[]" is let through, as is a "[" at the very end of the text: those are left to
                // toml++.
                if (next < size && !isKeyCharacter(text[next]) && text[next] != '"' &&
                    text[next] != '\'' && text[next] != ']') {
                    // The cut lies before the bracket while the message points at the wrong
                    // character: for "[=" at the start of a text, cut is 0 and at is 1.
                    return UnsafeText{i, next,
                                      std::string("a table name must follow \"") +
                                          (twice ? "[[" : "[") + "\", such as [[case]]"};
                }
                // Steps over the second bracket of "[[", which the next round could otherwise take
                // for the start of a list.
                i += twice ? 1 : 0;
            } else if ((c == '[' || c == '{') && !inValue) {
                open.push_back(c);
                // An inline table begins with a key, a list with a value.
                inKey = c == '{';
                inValue = false;
            } else if (c == ']' || c == '}') {
                if (c == '}' && !open.empty() && open.back() == '[') {
                    return UnsafeText{i, i, "\"}\" in a list, which ends with \"]\""};
                }
                // The "]" of a table header arrives here with nothing open, since headers are not
                // pushed.
                if (!open.empty()) {
                    open.pop_back();
                }
                // A closed list or inline table is a finished value, so until a comma, "=" or line
                // end a quote opens no text.
                inKey = false;
                inValue = true;
            } else if (c == ',' && !open.empty()) {
                // The innermost bracket decides what follows a comma: in "{ a = 1, b = 2 }" a key,
                // in "[1, 2]" a value.
                inKey = open.back() == '{';
                inValue = false;
            } else if (c == '=' && inKey) {
                inKey = false;
                inValue = false;
            } else if (c == '\n' && open.empty()) {
                // Only outside brackets does a line end finish the entry; in a list spread over
                // lines the next line still holds values.
                inKey = true;
            } else if (!inKey && !isBlank(c) && c != '\r' && c != '\n') {
                // In "a = 12'3" the 1 sets this, so the quote after the 2 is passed over and does
                // not start a text.
                inValue = true;
            }
            break;
        case State::comment:
            if (c == '\n') {
                state = State::outside;
                // The line end is used up by the comment, so the switch back to keys that the
                // outside state makes at a line end has to be made here. Within a list or inline
                // table the flag stays as it was.
                inKey = inKey || open.empty();
            }
            break;
        case State::basic:
        case State::literal:
            if (c == '\n') {
                state = State::outside; // toml++ stops there: a text ends on its line
            } else if (c == '\\' && state == State::basic) {
                // Skips the escaped character, so that \" does not end the text. Literal texts
                // have no escapes and never come here.
                ++i;
            } else if (c == (state == State::basic ? '"' : '\'')) {
                state = State::outside;
            }
            break;
        case State::multiLineLiteral:
            if (closes(i, '\'')) {
                // Two quotes are skipped here, the last by the step at the loop's end.
                i += 2;
                // Up to two more quotes belong to the text.
                for (int more = 0; more < 2 && at(i + 1, '\''); ++more) {
                    ++i;
                }
                state = State::outside;
            }
            break;
        case State::multiLineBasic:
            if (closes(i, '"')) {
                i += 2;
                // As in literal texts, one or two quotes may stand right before the closing three:
                // """a""""" is the text a"".
                for (int more = 0; more < 2 && at(i + 1, '"'); ++more) {
                    ++i;
                }
                state = State::outside;
            } else if (c == '\\' && i + 1 < size) {
                // After a backslash toml++ asks whether white space follows, and after a
                // line-ending backslash whether the next line begins with white space.
                std::size_t next = i + 1;
                if (!isAscii(text[next])) {
                    return UnsafeText{next, next,
                                      describeCharacter(text, next) +
                                          " after a backslash, which makes no escape of it"};
                }
                // Blanks count as well as line ends because TOML allows them between the backslash
                // and the line's end.
                if (isBlank(text[next]) || text[next] == '\n' || text[next] == '\r') {
                    while (next < size &&
                           (isBlank(text[next]) || text[next] == '\n' || text[next] == '\r')) {
                        ++next;
                    }
                    if (next < size && !isAscii(text[next])) {
                        return UnsafeText{
                            next, next,
                            describeCharacter(text, next) +
                                " right after a line-ending backslash: " + escapeFor(text, next)};
                    }
                    // The step at the loop's end then lands on next itself, which may be the first
                    // of the closing quotes and must be examined.
                    i = next - 1;
                } else {
                    // Skips the escaped character, so that an escaped quote is not counted among
                    // the closing three.
                    ++i;
                }
            }
            break;
        }
        // Line ends inside multi-line texts do not count: what follows them is still text, and a
        // "[" there or after the closing quotes opens no header.
        if (c == '\n' && state == State::outside) {
            lineStart = true;
        } else if (!isBlank(c) && c != '\r') {
            lineStart = false;
        }
        ++i;
    }
    // No finding means only that toml++ may be given the text; it can still refuse it.
    return std::nullopt;
}

// Reports each mistake at its place in the file.
class TaskReader {
public:
    explicit TaskReader(std::string_view fileName) : fileName_(fileName) {}

    [[noreturn]] void fail(const toml::source_position& where, std::string_view what) const {
        // Gives the form "file:line:column: message". As fail never returns, the readers below can
        // use a pointer right after its null check and may end in a call of fail without a return.
        throw TaskError(fileName_ + ":" + std::to_string(where.line) + ":" +
                        std::to_string(where.column) + ": " + std::string(what));
    }
    // Of a region only the beginning is named.
    [[noreturn]] void fail(const toml::source_region& where, std::string_view what) const {
        fail(where.begin, what);
    }

    Task read(const toml::table& root) const {
        Task task;
        const toml::array* cases = nullptr;
        // toml++ keeps a table's keys sorted, so with several wrong keys the one reported first
        // goes by key order, not by place in the file.
        for (const auto& [key, node] : root) {
            if (key == "title") {
                task.title = text(node, "title");
            } else if (key == "feedback") {
                task.feedback = boolean(node, "feedback", "");
            } else if (key == "case") {
                // The cases are only noted here and read after the loop, so a mistake among the
                // top-level keys is reported before one inside a case.
                cases = node.as_array();
                if (cases == nullptr || !cases->is_array_of_tables()) {
                    fail(node.source(), "\"case\" must be [[case]] tables");
                }
            } else {
                fail(key.source(), "unknown key " + inQuotes(key.str()) +
                                       " (a task has \"title\", \"feedback\" and [[case]] tables)");
            }
        }
        if (cases == nullptr || cases->empty()) {
            fail(root.source(), "the task has no [[case]]");
        }
        for (const toml::node& node : *cases) {
            // The check for an array of tables above makes this dereference valid for each
            // element. The array keeps the file's order, and so does task.cases.
            task.cases.push_back(readCase(*node.as_table()));
            // Refers into task.cases, so it holds only until the next push_back.
            const std::string& name = task.cases.back().name;
            const auto same = [&name](const TaskCase& c) {
                return c.name == name;
            };
            // The new case is already in the list and counts itself, so one match is normal and
            // two mean a repeated name.
            if (std::count_if(task.cases.begin(), task.cases.end(), same) > 1) {
                fail(node.as_table()->get("name")->source(),
                     "a second case named " + inQuotes(name));
            }
        }
        return task;
    }

private:
    TaskCase readCase(const toml::table& table) const {
        TaskCase c;
        // The name is read before the other keys because their messages say which case they are
        // about.
        const toml::node* name = table.get("name");
        if (name == nullptr) {
            fail(table.source(), "a [[case]] without \"name\"");
        }
        c.name = text(*name, "name");
        if (c.name.empty()) {
            fail(name->source(), "\"name\" is empty");
        }
        const std::string inCase = " in case " + inQuotes(c.name);
        bool expectsSomething = false;
        for (const auto& [key, node] : table) {
            if (key == "name") {
                continue;
            }
            if (key == "set") {
                readSet(c, table_(node, "set", inCase), inCase);
            } else if (key == "expect") {
                // readExpect stands left of the || so that it runs whatever the flag holds; the
                // other way round a true flag would skip reading the table. An empty table returns
                // false and does not count as an expectation.
                expectsSomething =
                    readExpect(c, table_(node, "expect", inCase), inCase) || expectsSomething;
            } else if (key == "max_instructions") {
                c.maxInstructions = number(node, "max_instructions", 1, 1000000, inCase);
                // A limit on instructions is something a run can fail, so it is enough for a case
                // without "expect".
                expectsSomething = true;
            } else if (key == "points") {
                c.points = number(node, "points", 1, 1000, inCase);
            } else if (key == "hidden") {
                c.hidden = boolean(node, "hidden", inCase);
            } else {
                fail(key.source(), "unknown key " + inQuotes(key.str()) + inCase +
                                       " (a case has name, set, expect, max_instructions, "
                                       "points, hidden)");
            }
        }
        if (!expectsSomething) {
            fail(table.source(), "case " + inQuotes(c.name) +
                                     " expects nothing: give \"expect\" or \"max_instructions\"");
        }
        return c;
    }

    void readSet(TaskCase& c, const toml::table& set, const std::string& inCase) const {
        for (const auto& [key, node] : set) {
            const int cell = cellWithKey(key.str());
            if (cell < 0) {
                fail(key.source(), "unknown cell " + inQuotes(key.str()) + " in \"set\"" + inCase +
                                       " (the cells are " + cellRange() + ")");
            }
            // Writes only the cells the table names. TOML forbids a key twice in one table, so no
            // cell is set twice.
            c.presets[static_cast<std::size_t>(cell)] = word(node, key.str(), inCase);
        }
    }

    // True when the table names at least one expectation.
    bool readExpect(TaskCase& c, const toml::table& expect, const std::string& inCase) const {
        for (const auto& [key, node] : expect) {
            const std::string_view k = key.str();
            // Cell and register names are looked up first; the fixed words are compared only when
            // neither matches.
            if (const int cell = cellWithKey(k); cell >= 0) {
                c.cells[static_cast<std::size_t>(cell)] = word(node, k, inCase);
            } else if (const std::optional<Register> reg = registerWithKey(k)) {
                c.registers[static_cast<std::size_t>(*reg)] = word(node, k, inCase);
            } else if (k == "end") {
                c.end = endWord(node, inCase);
            } else if (k == "message") {
                c.message = latin1(node, "message", inCase);
            } else if (k == "changed") {
                c.changed = cellList(node, inCase);
            } else {
                fail(key.source(), "unknown key " + inQuotes(k) + " in \"expect\"" + inCase +
                                       " (expect takes " + expectKeys() + ")");
            }
        }
        return !expect.empty();
    }

    const toml::table& table_(const toml::node& node, std::string_view key,
                              const std::string& inCase) const {
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            fail(node.source(), inQuotes(key) + inCase + " must be a table such as { m6 = 3 }");
        }
        return *table;
    }

    std::string text(const toml::node& node, std::string_view key) const {
        const auto* value = node.as_string();
        if (value == nullptr) {
            fail(node.source(), inQuotes(key) + " must be a text in quotes");
        }
        return value->get();
    }

    // Machine texts are single bytes: a text that Latin-1 cannot spell can never match.
    WordText latin1(const toml::node& node, std::string_view key, const std::string& inCase) const {
        const std::string utf8 = text(node, key);
        WordText bytes;
        // UTF-8 spells U+0080 to U+00FF with the lead bytes C2 and C3 alone, so any other lead
        // byte is beyond Latin-1 and is refused. C3 A9 becomes (3 << 6) | 0x29, the single byte
        // 0xE9.
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                bytes += static_cast<char>(c);
            } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size()) {
                bytes += static_cast<char>(((c & 0x03) << 6) |
                                           (static_cast<unsigned char>(utf8[++i]) & 0x3f));
            } else {
                fail(node.source(), inQuotes(utf8) + " for " + inQuotes(key) + inCase +
                                        " holds a character no machine text can hold");
            }
        }
        return bytes;
    }

    int number(const toml::node& node, std::string_view key, std::int64_t low, std::int64_t high,
               const std::string& inCase) const {
        const auto* value = node.as_integer();
        if (value == nullptr) {
            fail(node.source(), inQuotes(key) + inCase + " must be a whole number");
        }
        // Both bounds are allowed. The test is made on the 64-bit value, so a huge number is
        // refused before the cast to int could change it.
        if (value->get() < low || value->get() > high) {
            fail(node.source(), "value " + std::to_string(value->get()) + " for " + inQuotes(key) +
                                    inCase + " is out of range (" + std::to_string(low) + " to " +
                                    std::to_string(high) + ")");
        }
        return static_cast<int>(value->get());
    }

    bool boolean(const toml::node& node, std::string_view key, const std::string& inCase) const {
        const auto* value = node.as_boolean();
        if (value == nullptr) {
            fail(node.source(), inQuotes(key) + inCase + " must be true or false");
        }
        return value->get();
    }

    // A decimal 0 to 255 stands for its normal word; a text must be one.
    WordText word(const toml::node& node, std::string_view key, const std::string& inCase) const {
        // The number 3 becomes "00000011", whereas the text "3" is refused below; 256 fails the
        // range check in number.
        if (node.is_integer()) {
            return bintostr8(number(node, key, 0, 255, inCase));
        }
        if (const auto* value = node.as_string()) {
            if (!isNormalWord(value->get())) {
                fail(node.source(), inQuotes(value->get()) + " for " + inQuotes(key) + inCase +
                                        " is not a word of eight 0 and 1 characters");
            }
            return value->get();
        }
        fail(node.source(),
             inQuotes(key) + inCase + " must be a number 0 to 255 or a word such as \"00000011\"");
    }

    RunEnd endWord(const toml::node& node, const std::string& inCase) const {
        const std::string word = text(node, "end");
        if (const std::optional<RunEnd> end = endNamed(word)) {
            return *end;
        }
        // The accepted words are listed from the endings table, so the message follows that table
        // when it changes.
        std::string words;
        for (const Ending& e : endings) {
            words += (words.empty() ? "\"" : ", \"") + std::string(e.word) + "\"";
        }
        fail(node.source(), inQuotes(word) + " for \"end\"" + inCase + " is none of " + words);
    }

    std::vector<int> cellList(const toml::node& node, const std::string& inCase) const {
        const toml::array* list = node.as_array();
        if (list == nullptr) {
            fail(node.source(), "\"changed\"" + inCase + " must be a list of cells such as [5]");
        }
        std::vector<int> cells;
        for (const toml::node& item : *list) {
            // Cells are given here by number, not by key as in "set": 0 to cellCount - 1.
            const int cell = number(item, "changed", 0, cellCount - 1, inCase);
            if (std::find(cells.begin(), cells.end(), cell) != cells.end()) {
                fail(item.source(),
                     "cell " + std::to_string(cell) + " twice in \"changed\"" + inCase);
            }
            cells.push_back(cell);
        }
        // Brings the list into ascending order, the order of RunOutcome::changed, so [5, 2] and
        // [2, 5] mean the same.
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    // A copy of its own, so the reader does not depend on the caller's string.
    std::string fileName_;
};

} // namespace

Task parseTask(std::string_view text, std::string_view fileName) {
    const TaskReader reader(fileName);
    if (const std::optional<UnsafeText> unsafe = findUnsafeText(text)) {
        // A mistake on an earlier line comes first: toml++ reads up to the unsafe text, where a
        // control character stops it at the latest.
        const toml::source_position cut = positionOf(text, unsafe->cut);
        try {
            (void)toml::parse(std::string(text.substr(0, unsafe->cut)) + '\x01', fileName);
        } catch (const toml::parse_error& e) {
            if (e.source().begin.line < cut.line) {
                reader.fail(e.source(), e.description());
            }
        }
        reader.fail(positionOf(text, unsafe->at), unsafe->what);
    }
    toml::table root;
    try {
        // From here on the scan has found nothing, so toml++ gets the whole text.
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        reader.fail(e.source(), e.description());
    }
    // root has to live through this call, because read holds pointers into it while it works.
    return reader.read(root);
}

Task readTask(const QString& path) {
    const std::string fileName = path.toStdString();
    std::string bytes;
    try {
        // Failures to read become TaskErrors too, so callers have one type to catch; these
        // messages have no line or column.
        bytes = readWholeFile(path, taskFileCapacity);
    } catch (const ReadError& e) {
        switch (e.failure()) {
        case ReadFailure::cannotOpen:
            throw TaskError(fileName + ": cannot open the task file (" + e.what() + ")");
        case ReadFailure::notRegular:
            // A FIFO would hold the checker until a writer came, a device might never end.
            throw TaskError(cannotOpenFile(path).what());
        case ReadFailure::cannotRead:
            throw TaskError(fileName + ": cannot read the task file (" + e.what() + ")");
        }
    }
    // A file of exactly taskFileCapacity bytes is accepted; a larger size is refused before any
    // parsing.
    if (bytes.size() > taskFileCapacity) {
        throw TaskError(fileName + ": the task file is larger than " +
                        std::to_string(taskFileCapacity) + " bytes");
    }
    return parseTask(bytes, fileName);
}

} // namespace kestrix
