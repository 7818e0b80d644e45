#include "mark.h"

#include "cpu/endings.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "files/pathtext.h"
#include "files/programfile.h"
#include "trace/textout.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace kestrix {

namespace {

std::string quotedText(std::string_view bytes) {
    std::string out;
    appendJsonString(out, latin1ToUtf8(bytes));
    return out;
}

// A word as a teacher reads it: "00000111 (7)"; any other text in quotes.
std::string described(std::string_view bytes) {
    if (isNormalWord(bytes)) {
        return withValue(bytes);
    }
    return quotedText(bytes);
}

std::string endWithMessage(RunEnd end, std::string_view message) {
    std::string out(endName(end));
    if (!message.empty()) {
        out += " (" + latin1ToUtf8(message) + ")";
    }
    return out;
}

std::string cellList(const std::vector<int>& cells) {
    std::string out = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out += (i > 0 ? ", " : "") + std::to_string(cells[i]);
    }
    return out + "]";
}

void compareWord(std::vector<std::string>& reasons, std::string_view key,
                 const std::optional<WordText>& expected, std::string_view got) {
    if (expected && *expected != got) {
        reasons.push_back(std::string(key) + ": expected " + described(*expected) + ", got " +
                          described(got));
    }
}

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

struct Counts {
    std::size_t passed = 0;
    std::size_t failed = 0;
};

Counts count(std::span<const ProgramResult> results) {
    Counts counts;
    for (const ProgramResult& result : results) {
        for (const CaseResult& c : result.cases) {
            ++(c.passed() ? counts.passed : counts.failed);
        }
    }
    return counts;
}

Counts count(const ProgramResult& result) {
    return count(std::span<const ProgramResult>(&result, 1));
}

std::string writeText(std::span<const ProgramResult> results, const Task& task,
                      std::string_view taskPath) {
    std::string out = "Task: " + (task.title.empty() ? std::string(taskPath) : task.title) + "\n";
    std::size_t programWidth = std::string_view("Program").size();
    std::size_t caseWidth = std::string_view("Case").size();
    for (const ProgramResult& result : results) {
        programWidth = std::max(programWidth, displayWidth(result.program));
        for (const CaseResult& c : result.cases) {
            caseWidth = std::max(caseWidth, displayWidth(c.name));
        }
    }
    const auto pad = [](std::string_view text, std::size_t width) {
        return std::string(text) + std::string(width - displayWidth(text) + 2, ' ');
    };
    const std::size_t resultWidth = std::string_view("passed").size();
    const std::string reasonIndent(programWidth + caseWidth + resultWidth + 6, ' ');
    out += pad("Program", programWidth) + pad("Case", caseWidth) + pad("Result", resultWidth) +
           "Reason\n";
    for (const ProgramResult& result : results) {
        for (const CaseResult& c : result.cases) {
            std::string line = pad(result.program, programWidth) + pad(c.name, caseWidth);
            if (c.passed()) {
                line += "passed";
            } else {
                line += pad("failed", resultWidth) + c.reasons.front();
                for (std::size_t i = 1; i < c.reasons.size(); ++i) {
                    line += "\n" + reasonIndent + c.reasons[i];
                }
            }
            out += line + "\n";
        }
    }
    return out + summaryLine(results) + "\n";
}

std::string writeCsv(std::span<const ProgramResult> results) {
    std::string out = "program,case,result,reason\r\n";
    for (const ProgramResult& result : results) {
        for (const CaseResult& c : result.cases) {
            appendCsvField(out, result.program);
            out += ',';
            appendCsvField(out, c.name);
            out += c.passed() ? ",passed," : ",failed,";
            appendCsvField(out, joined(c.reasons, "; "));
            out += "\r\n";
        }
    }
    return out;
}

std::string writeJson(std::span<const ProgramResult> results, const Task& task,
                      std::string_view taskPath) {
    const Counts total = count(results);
    std::string out = "{\n  \"task\": ";
    appendJsonString(out, taskPath);
    out += ",\n  \"title\": ";
    if (task.title.empty()) {
        out += "null";
    } else {
        appendJsonString(out, task.title);
    }
    out += ",\n  \"passed\": " + std::to_string(total.passed) +
           ",\n  \"failed\": " + std::to_string(total.failed) + ",\n  \"programs\": [";
    for (std::size_t p = 0; p < results.size(); ++p) {
        const ProgramResult& result = results[p];
        const Counts counts = count(result);
        out += p > 0 ? ",\n" : "\n";
        out += "    {\n      \"program\": ";
        appendJsonString(out, result.program);
        out += ",\n      \"error\": ";
        if (result.error.empty()) {
            out += "null";
        } else {
            appendJsonString(out, result.error);
        }
        out += ",\n      \"passed\": " + std::to_string(counts.passed) +
               ",\n      \"failed\": " + std::to_string(counts.failed) + ",\n      \"cases\": [";
        for (std::size_t i = 0; i < result.cases.size(); ++i) {
            const CaseResult& c = result.cases[i];
            out += i > 0 ? ",\n" : "\n";
            out += "        {\"name\": ";
            appendJsonString(out, c.name);
            out += c.passed() ? ", \"result\": \"passed\", \"reasons\": ["
                              : ", \"result\": \"failed\", \"reasons\": [";
            for (std::size_t k = 0; k < c.reasons.size(); ++k) {
                if (k > 0) {
                    out += ", ";
                }
                appendJsonString(out, c.reasons[k]);
            }
            out += "]}";
        }
        out += result.cases.empty() ? "]\n    }" : "\n      ]\n    }";
    }
    out += results.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string xmlAttribute(std::string_view utf8) {
    std::string out;
    appendXml(out, utf8);
    return out;
}

std::string writeJunit(std::span<const ProgramResult> results, const Task& task,
                       std::string_view taskPath) {
    const Counts total = count(results);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" +
                      xmlAttribute(task.title.empty() ? taskPath : task.title) + "\" tests=\"" +
                      std::to_string(total.passed + total.failed) + "\" failures=\"" +
                      std::to_string(total.failed) + "\" errors=\"0\">\n";
    for (const ProgramResult& result : results) {
        const Counts counts = count(result);
        const std::string program = xmlAttribute(result.program);
        out += "  <testsuite name=\"" + program + "\" tests=\"" +
               std::to_string(counts.passed + counts.failed) + "\" failures=\"" +
               std::to_string(counts.failed) + "\" errors=\"0\">\n";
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

std::vector<std::string> failures(const TaskCase& c, const RunOutcome& outcome) {
    std::vector<std::string> reasons;
    if (c.end && *c.end != outcome.end) {
        reasons.push_back("end: expected " + std::string(endName(*c.end)) + ", got " +
                          endWithMessage(outcome.end, outcome.message));
    }
    if (c.message && *c.message != outcome.message) {
        reasons.push_back(
            "message: expected " +
            (c.message->empty() ? std::string("none") : quotedText(*c.message)) + ", got " +
            (outcome.message.empty() ? std::string("none") : quotedText(outcome.message)));
    }
    for (std::size_t i = 0; i < cellKeys.size(); ++i) {
        compareWord(reasons, cellKeys[i], c.cells[i], outcome.cells[i]);
    }
    for (const Register r : reportOrder) {
        const auto index = static_cast<std::size_t>(r);
        compareWord(reasons, registerKey(r), c.registers[index], outcome.registers[index]);
    }
    if (c.changed && *c.changed != outcome.changed) {
        reasons.push_back("changed: expected " + cellList(*c.changed) + ", got " +
                          cellList(outcome.changed));
    }
    if (c.maxInstructions && outcome.instructions > *c.maxInstructions) {
        reasons.push_back("used " + std::to_string(outcome.instructions) +
                          " instructions, at most " + std::to_string(*c.maxInstructions));
    }
    return reasons;
}

ProgramResult markProgram(const ProgramSource& source, const Task& task) {
    ProgramResult result{readablePath(source.path), source.path, source.error, {}};
    if (!result.error.empty()) {
        return result;
    }
    ProgramCells program;
    try {
        program = readProgramAt(source.path);
    } catch (const FileError& e) {
        result.error = e.what();
        return result;
    }
    result.cases.reserve(task.cases.size());
    for (const TaskCase& c : task.cases) {
        result.cases.push_back({c.name, failures(c, runCells(program, c.presets))});
    }
    return result;
}

bool anyFailed(std::span<const ProgramResult> results) {
    return std::any_of(results.begin(), results.end(), [](const ProgramResult& result) {
        return !result.error.empty() ||
               std::any_of(result.cases.begin(), result.cases.end(),
                           [](const CaseResult& c) { return !c.passed(); });
    });
}

std::vector<ProgramResult> markPrograms(std::span<const ProgramSource> paths, const Task& task,
                                        int jobs,
                                        const std::function<void(std::size_t)>& progress) {
    std::vector<ProgramResult> results(paths.size());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable doneChanged;
    std::size_t done = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            results[i] = markProgram(paths[i], task);
            // Without a watcher the workers meet only at the end: at a class's scale a wake-up
            // per program costs as many system calls as reading the program.
            if (progress) {
                {
                    const std::lock_guard lock(mutex);
                    ++done;
                }
                doneChanged.notify_one();
            }
        }
    };
    const auto threads = static_cast<std::size_t>(std::max(jobs, 1));
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < std::min(threads, paths.size()); ++t) {
        workers.emplace_back(work);
    }
    std::unique_lock lock(mutex);
    for (std::size_t shown = 0; progress && shown < paths.size();) {
        doneChanged.wait(lock, [&] { return done > shown; });
        shown = done;
        lock.unlock();
        progress(shown);
        lock.lock();
    }
    lock.unlock();
    workers.clear(); // joins
    return results;
}

namespace {

bool isProgramName(std::string_view name) {
    constexpr std::string_view extension = ".kxp";
    if (name.size() < extension.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - extension.size());
    return std::equal(end.begin(), end.end(), extension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// Every .kxp entry below folder, unsorted. One pass of getdents per folder: readdir's d_type
// says which entries are folders, so that nothing else is stat'ed; a file system that does not
// tell (DT_UNKNOWN) is asked with lstat.
void listFolder(const std::string& folder, std::vector<ProgramSource>& found) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        found.push_back(
            {folder, cannotOpenFolder(QString::fromStdString(readablePath(folder))).what()});
        return;
    }
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        unsigned char type = entry->d_type;
        std::string path = prefix + std::string(name);
        if (type == DT_UNKNOWN) {
            struct stat info {};
            type = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            folders.push_back(std::move(path));
        } else if (isProgramName(name)) {
            found.push_back({std::move(path), {}});
        }
    }
    for (const std::string& inner : folders) {
        listFolder(inner, found);
    }
}

} // namespace

std::vector<ProgramSource> collectPrograms(std::span<const std::string> arguments) {
    std::vector<ProgramSource> sources;
    for (const std::string& argument : arguments) {
        struct stat info {};
        if (::stat(argument.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            sources.push_back({argument, {}});
            continue;
        }
        std::vector<ProgramSource> found;
        listFolder(argument, found);
        std::sort(found.begin(), found.end(),
                  [](const ProgramSource& a, const ProgramSource& b) { return a.path < b.path; });
        sources.insert(sources.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
    }
    return sources;
}

std::string writeReport(std::span<const ProgramResult> results, const Task& task,
                        std::string_view taskPath, ReportFormat format) {
    switch (format) {
    case ReportFormat::text:
        return writeText(results, task, taskPath);
    case ReportFormat::csv:
        return writeCsv(results);
    case ReportFormat::json:
        return writeJson(results, task, taskPath);
    case ReportFormat::junit:
        return writeJunit(results, task, taskPath);
    }
    return {};
}

std::string summaryLine(std::span<const ProgramResult> results) {
    const Counts counts = count(results);
    return std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) + " failed";
}

} // namespace kestrix
