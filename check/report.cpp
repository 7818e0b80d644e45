#include "report.h"

#include "trace/textout.h"

#include <algorithm>

namespace kestrix {

namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

// What the task says of a program's case k: its cases come in the task's order.
int pointsOf(const Task& task, std::size_t k) {
    return k < task.cases.size() ? task.cases[k].points : 1;
}

bool hiddenOf(const Task& task, std::size_t k) {
    return k < task.cases.size() && task.cases[k].hidden;
}

int scoreOf(const Task& task, std::size_t k, const CaseResult& c) {
    return c.passed() ? pointsOf(task, k) : 0;
}

int maxScore(const Task& task) {
    int total = 0;
    for (const TaskCase& c : task.cases) {
        total += c.points;
    }
    return total;
}

struct Counts {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t errors = 0; // programs that could not be read or were refused
    int score = 0;
    int max = 0;
};

// A program with an error is one error whatever cases it holds: none of them ran.
void add(Counts& counts, const ProgramResult& result, const Task* task) {
    if (!result.error.empty()) {
        ++counts.errors;
        counts.max += task ? maxScore(*task) : 0;
        return;
    }
    for (std::size_t k = 0; k < result.cases.size(); ++k) {
        const CaseResult& c = result.cases[k];
        ++(c.passed() ? counts.passed : counts.failed);
        if (task) {
            counts.score += scoreOf(*task, k, c);
            counts.max += pointsOf(*task, k);
        }
    }
}

Counts count(std::span<const ProgramResult> results, const Task* task = nullptr) {
    Counts counts;
    for (const ProgramResult& result : results) {
        add(counts, result, task);
    }
    return counts;
}

Counts count(const ProgramResult& result, const Task& task) {
    Counts counts;
    add(counts, result, &task);
    return counts;
}

std::string scoreText(const Counts& counts) {
    return std::to_string(counts.score) + "/" + std::to_string(counts.max);
}

std::string taskName(const Task& task, std::string_view taskPath) {
    return task.title.empty() ? std::string(taskPath) : task.title;
}

std::string writeText(std::span<const ProgramResult> results, const Task& task,
                      std::string_view taskPath) {
    std::string out = "Task: " + terminalText(taskName(task, taskPath)) + "\n";
    struct Row {
        std::string program;
        std::string name;
        std::string_view result;
        std::vector<std::string> reasons;
    };
    std::vector<Row> rows;
    for (const ProgramResult& result : results) {
        const std::string program = terminalText(result.program);
        if (!result.error.empty()) {
            rows.push_back({program, "", "error", {terminalText(result.error)}});
            continue;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            std::string name = terminalText(c.name);
            if (hiddenOf(task, k)) {
                name += " (hidden)";
            }
            std::vector<std::string> reasons;
            for (const std::string& reason : c.reasons) {
                reasons.push_back(terminalText(reason));
            }
            rows.push_back({program, name, c.passed() ? "passed" : "failed", reasons});
        }
    }
    std::size_t programWidth = std::string_view("Program").size();
    std::size_t caseWidth = std::string_view("Case").size();
    for (const Row& row : rows) {
        programWidth = std::max(programWidth, displayWidth(row.program));
        caseWidth = std::max(caseWidth, displayWidth(row.name));
    }
    const auto pad = [](std::string_view text, std::size_t width) {
        return std::string(text) + std::string(width - displayWidth(text) + 2, ' ');
    };
    const std::size_t resultWidth = std::string_view("passed").size();
    const std::string reasonIndent(programWidth + caseWidth + resultWidth + 6, ' ');
    out += pad("Program", programWidth) + pad("Case", caseWidth) + pad("Result", resultWidth) +
           "Reason\n";
    for (const Row& row : rows) {
        std::string line = pad(row.program, programWidth) + pad(row.name, caseWidth);
        if (row.reasons.empty()) {
            line += row.result;
        } else {
            line += pad(row.result, resultWidth) + row.reasons.front();
            for (std::size_t i = 1; i < row.reasons.size(); ++i) {
                line += "\n" + reasonIndent + row.reasons[i];
            }
        }
        out += line + "\n";
    }
    out += "\n" + pad("Program", programWidth) + "Score\n";
    for (const ProgramResult& result : results) {
        out +=
            pad(terminalText(result.program), programWidth) + scoreText(count(result, task)) + "\n";
    }
    return out + summaryLine(results) + "\n";
}

void appendCsvRow(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out += ',';
        }
        first = false;
        appendCsvField(out, field);
    }
    out += "\r\n";
}

std::string writeCsv(std::span<const ProgramResult> results, const Task& task) {
    std::string out = "program,case,result,score,points,hidden,reason\r\n";
    const std::string taskMax = std::to_string(maxScore(task));
    for (const ProgramResult& result : results) {
        if (!result.error.empty()) {
            appendCsvRow(out, {result.program, "", "error", "0", taskMax, "false", result.error});
            continue;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            appendCsvRow(out,
                         {result.program, c.name, c.passed() ? "passed" : "failed",
                          std::to_string(scoreOf(task, k, c)), std::to_string(pointsOf(task, k)),
                          hiddenOf(task, k) ? "true" : "false", joined(c.reasons, "; ")});
        }
    }
    return out;
}

std::string writeGradebook(std::span<const ProgramResult> results, const Task& task) {
    std::string out = "file,score,max,passed,failed,errors\r\n";
    for (const ProgramResult& result : results) {
        const Counts counts = count(result, task);
        appendCsvRow(out, {result.program, std::to_string(counts.score), std::to_string(counts.max),
                           std::to_string(counts.passed), std::to_string(counts.failed),
                           std::to_string(counts.errors)});
    }
    return out;
}

void appendJsonOrNull(std::string& out, std::string_view utf8) {
    if (utf8.empty()) {
        out += "null";
    } else {
        appendJsonString(out, utf8);
    }
}

std::string writeJson(std::span<const ProgramResult> results, const Task& task,
                      std::string_view taskPath) {
    const Counts total = count(results, &task);
    std::string out = "{\n  \"task\": ";
    appendJsonString(out, taskPath);
    out += ",\n  \"title\": ";
    appendJsonOrNull(out, task.title);
    out += ",\n  \"passed\": " + std::to_string(total.passed) +
           ",\n  \"failed\": " + std::to_string(total.failed) +
           ",\n  \"errors\": " + std::to_string(total.errors) + ",\n  \"programs\": [";
    for (std::size_t p = 0; p < results.size(); ++p) {
        const ProgramResult& result = results[p];
        const Counts counts = count(result, task);
        out += p > 0 ? ",\n" : "\n";
        out += "    {\n      \"program\": ";
        appendJsonString(out, result.program);
        out += ",\n      \"error\": ";
        appendJsonOrNull(out, result.error);
        out += ",\n      \"score\": " + std::to_string(counts.score) +
               ",\n      \"max_score\": " + std::to_string(counts.max) +
               ",\n      \"passed\": " + std::to_string(counts.passed) +
               ",\n      \"failed\": " + std::to_string(counts.failed) + ",\n      \"cases\": [";
        const std::size_t shown = result.error.empty() ? result.cases.size() : 0;
        for (std::size_t k = 0; k < shown; ++k) {
            const CaseResult& c = result.cases[k];
            out += k > 0 ? ",\n" : "\n";
            out += "        {\"name\": ";
            appendJsonString(out, c.name);
            out += c.passed() ? ", \"result\": \"passed\"" : ", \"result\": \"failed\"";
            out += ", \"score\": " + std::to_string(scoreOf(task, k, c)) +
                   ", \"points\": " + std::to_string(pointsOf(task, k)) +
                   ", \"hidden\": " + (hiddenOf(task, k) ? "true" : "false") + ", \"reasons\": [";
            for (std::size_t i = 0; i < c.reasons.size(); ++i) {
                if (i > 0) {
                    out += ", ";
                }
                appendJsonString(out, c.reasons[i]);
            }
            out += "]}";
        }
        out += shown == 0 ? "]\n    }" : "\n      ]\n    }";
    }
    out += results.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Gradescope's results.json: what a learner sees of the marking. A hidden case is there with
// the visibility "hidden": Gradescope shows it to the teacher only.
std::string writeGradescope(std::span<const ProgramResult> results, const Task& task) {
    const Counts total = count(results, &task);
    std::string out = "{\n  \"score\": " + std::to_string(total.score) +
                      ",\n  \"max_score\": " + std::to_string(total.max) + ",\n  \"tests\": [";
    bool first = true;
    const auto test = [&](std::string_view name, int score, int max, bool passed,
                          std::string_view output, bool hidden) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "    {\"name\": ";
        appendJsonString(out, name);
        out += ", \"score\": " + std::to_string(score) + ", \"max_score\": " + std::to_string(max) +
               ", \"status\": " + (passed ? "\"passed\"" : "\"failed\"") + ", \"output\": ";
        appendJsonString(out, output);
        out += std::string(", \"visibility\": ") + (hidden ? "\"hidden\"" : "\"visible\"") + "}";
    };
    // Gradescope marks one hand-in at a time; several programs are told apart by their names.
    const bool several = results.size() > 1;
    for (const ProgramResult& result : results) {
        const std::string prefix = several ? result.program + ": " : std::string();
        if (!result.error.empty()) {
            test(several ? result.program : std::string("program file"), 0, maxScore(task), false,
                 result.error, false);
            continue;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            test(prefix + c.name, scoreOf(task, k, c), pointsOf(task, k), c.passed(),
                 joined(c.reasons, "\n"), hiddenOf(task, k));
        }
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// A TAP description: one line, and no '#', which would start a directive.
std::string tapDescription(std::string_view utf8) {
    std::string out;
    for (const char ch : terminalText(utf8)) {
        if (ch == '#' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out;
}

std::string writeTap(std::span<const ProgramResult> results, const Task& task,
                     std::string_view taskPath) {
    std::string body;
    std::size_t number = 0;
    const auto test = [&](bool ok, std::string_view description, int score, int max, bool hidden,
                          std::string_view reason) {
        body += (ok ? "ok " : "not ok ") + std::to_string(++number) + " - " +
                tapDescription(description) + "\n  ---\n  score: " + std::to_string(score) +
                "\n  points: " + std::to_string(max) + "\n";
        if (hidden) {
            body += "  hidden: true\n";
        }
        if (!reason.empty()) {
            body += "  message: ";
            appendJsonString(body, reason);
            body += "\n";
        }
        body += "  ...\n";
    };
    for (const ProgramResult& result : results) {
        if (!result.error.empty()) {
            test(false, result.program, 0, maxScore(task), false, result.error);
            continue;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            test(c.passed(), result.program + ": " + c.name, scoreOf(task, k, c), pointsOf(task, k),
                 hiddenOf(task, k), joined(c.reasons, "; "));
        }
    }
    const Counts total = count(results, &task);
    return "TAP version 13\n1.." + std::to_string(number) + "\n" + body + "# " +
           tapDescription(taskName(task, taskPath)) + ": score " + scoreText(total) + ", " +
           summaryLine(results) + "\n";
}

std::string xmlAttribute(std::string_view utf8) {
    std::string out;
    appendXml(out, utf8);
    return out;
}

std::string junitCounts(std::size_t tests, const Counts& counts) {
    return "tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(counts.failed) +
           "\" errors=\"" + std::to_string(counts.errors) + "\"";
}

std::string writeJunit(std::span<const ProgramResult> results, const Task& task,
                       std::string_view taskPath) {
    const Counts total = count(results, &task);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" +
                      xmlAttribute(taskName(task, taskPath)) + "\" " +
                      junitCounts(total.passed + total.failed + total.errors, total) + ">\n";
    for (const ProgramResult& result : results) {
        const Counts counts = count(result, task);
        const std::string program = xmlAttribute(result.program);
        out += "  <testsuite name=\"" + program + "\" " +
               junitCounts(counts.passed + counts.failed + counts.errors, counts) +
               ">\n    <properties><property name=\"score\" value=\"" +
               std::to_string(counts.score) + "\"/><property name=\"max_score\" value=\"" +
               std::to_string(counts.max) + "\"/></properties>\n";
        if (!result.error.empty()) {
            const std::string message = xmlAttribute(result.error);
            out += "    <testcase classname=\"" + program +
                   "\" name=\"program file\"><error message=\"" + message + "\">" + message +
                   "</error></testcase>\n  </testsuite>\n";
            continue;
        }
        for (const CaseResult& c : result.cases) {
            out +=
                "    <testcase classname=\"" + program + "\" name=\"" + xmlAttribute(c.name) + "\"";
            if (c.passed()) {
                out += "/>\n";
                continue;
            }
            out += "><failure message=\"" + xmlAttribute(joined(c.reasons, "; ")) + "\">";
            for (std::size_t i = 0; i < c.reasons.size(); ++i) {
                if (i > 0) {
                    out += '\n';
                }
                appendXml(out, c.reasons[i]);
            }
            out += "</failure></testcase>\n";
        }
        out += "  </testsuite>\n";
    }
    return out + "</testsuites>\n";
}

} // namespace

std::string writeReport(std::span<const ProgramResult> results, const Task& task,
                        std::string_view taskPath, ReportFormat format) {
    switch (format) {
    case ReportFormat::text:
        return writeText(results, task, taskPath);
    case ReportFormat::csv:
        return writeCsv(results, task);
    case ReportFormat::json:
        return writeJson(results, task, taskPath);
    case ReportFormat::junit:
        return writeJunit(results, task, taskPath);
    case ReportFormat::gradescope:
        return writeGradescope(results, task);
    case ReportFormat::tap:
        return writeTap(results, task, taskPath);
    case ReportFormat::gradebook:
        return writeGradebook(results, task);
    }
    return {};
}

std::string summaryLine(std::span<const ProgramResult> results) {
    const Counts counts = count(results);
    std::string line =
        std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) + " failed";
    if (counts.errors > 0) {
        line += ", " + std::to_string(counts.errors) + (counts.errors == 1 ? " error" : " errors");
    }
    return line;
}

} // namespace kestrix
