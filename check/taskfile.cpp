#include "taskfile.h"

#include "cpu/registers.h"
#include "files/fileerror.h"
#include "files/guardedread.h"
#include "trace/textout.h"

#include <algorithm>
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

std::string inQuotes(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

// Reports each mistake at its place in the file.
class TaskReader {
public:
    explicit TaskReader(std::string_view fileName) : fileName_(fileName) {}

    [[noreturn]] void fail(const toml::source_region& where, std::string_view what) const {
        throw TaskError(fileName_ + ":" + std::to_string(where.begin.line) + ":" +
                        std::to_string(where.begin.column) + ": " + std::string(what));
    }

    Task read(const toml::table& root) const {
        Task task;
        const toml::array* cases = nullptr;
        for (const auto& [key, node] : root) {
            if (key == "title") {
                task.title = text(node, "title");
            } else if (key == "case") {
                cases = node.as_array();
                if (cases == nullptr || !cases->is_array_of_tables()) {
                    fail(node.source(), "\"case\" must be [[case]] tables");
                }
            } else {
                fail(key.source(), "unknown key " + inQuotes(key.str()) +
                                       " (a task has \"title\" and [[case]] tables)");
            }
        }
        if (cases == nullptr || cases->empty()) {
            fail(root.source(), "the task has no [[case]]");
        }
        for (const toml::node& node : *cases) {
            task.cases.push_back(readCase(*node.as_table()));
            const std::string& name = task.cases.back().name;
            const auto same = [&name](const TaskCase& c) {
                return c.name == name;
            };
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
                expectsSomething =
                    readExpect(c, table_(node, "expect", inCase), inCase) || expectsSomething;
            } else if (key == "max_instructions") {
                c.maxInstructions = number(node, "max_instructions", 1, 1000000, inCase);
                expectsSomething = true;
            } else {
                fail(key.source(), "unknown key " + inQuotes(key.str()) + inCase +
                                       " (a case has name, set, expect, max_instructions)");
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
            c.presets[static_cast<std::size_t>(cell)] = word(node, key.str(), inCase);
        }
    }

    // True when the table names at least one expectation.
    bool readExpect(TaskCase& c, const toml::table& expect, const std::string& inCase) const {
        for (const auto& [key, node] : expect) {
            const std::string_view k = key.str();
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
        if (value->get() < low || value->get() > high) {
            fail(node.source(), "value " + std::to_string(value->get()) + " for " + inQuotes(key) +
                                    inCase + " is out of range (" + std::to_string(low) + " to " +
                                    std::to_string(high) + ")");
        }
        return static_cast<int>(value->get());
    }

    // A decimal 0 to 255 stands for its normal word; a text must be one.
    WordText word(const toml::node& node, std::string_view key, const std::string& inCase) const {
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
            const int cell = number(item, "changed", 0, cellCount - 1, inCase);
            if (std::find(cells.begin(), cells.end(), cell) != cells.end()) {
                fail(item.source(),
                     "cell " + std::to_string(cell) + " twice in \"changed\"" + inCase);
            }
            cells.push_back(cell);
        }
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    std::string fileName_;
};

} // namespace

Task parseTask(std::string_view text, std::string_view fileName) {
    const TaskReader reader(fileName);
    toml::table root;
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        reader.fail(e.source(), e.description());
    }
    return reader.read(root);
}

Task readTask(const QString& path) {
    const std::string fileName = path.toStdString();
    std::string bytes;
    try {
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
    if (bytes.size() > taskFileCapacity) {
        throw TaskError(fileName + ": the task file is larger than " +
                        std::to_string(taskFileCapacity) + " bytes");
    }
    return parseTask(bytes, fileName);
}

} // namespace kestrix
