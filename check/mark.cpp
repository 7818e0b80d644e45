#include "mark.h"

#include "cpu/endings.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "files/programfile.h"
#include "trace/textout.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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

ProgramResult markProgram(const QString& path, const Task& task) {
    ProgramResult result;
    result.program = path.toStdString();
    ProgramCells program;
    try {
        program = readProgram(path);
    } catch (const FileError& e) {
        result.error = e.what();
    }
    for (const TaskCase& c : task.cases) {
        CaseResult marked{c.name, {}};
        if (!result.error.empty()) {
            marked.reasons.push_back(result.error);
        } else {
            marked.reasons = failures(c, runCells(program, c.presets));
        }
        result.cases.push_back(std::move(marked));
    }
    return result;
}

std::vector<ProgramResult> markPrograms(std::span<const QString> paths, const Task& task, int jobs,
                                        const std::function<void(std::size_t)>& progress) {
    std::vector<ProgramResult> results(paths.size());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable doneChanged;
    std::size_t done = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            results[i] = markProgram(paths[i], task);
            {
                const std::lock_guard lock(mutex);
                ++done;
            }
            doneChanged.notify_one();
        }
    };
    const auto threads = static_cast<std::size_t>(std::max(jobs, 1));
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < std::min(threads, paths.size()); ++t) {
        workers.emplace_back(work);
    }
    std::unique_lock lock(mutex);
    for (std::size_t shown = 0; shown < paths.size();) {
        doneChanged.wait(lock, [&] { return done > shown; });
        shown = done;
        if (progress) {
            lock.unlock();
            progress(shown);
            lock.lock();
        }
    }
    lock.unlock();
    workers.clear(); // joins
    return results;
}

std::vector<QString> collectPrograms(std::span<const QString> arguments) {
    std::vector<QString> paths;
    for (const QString& argument : arguments) {
        if (!QFileInfo(argument).isDir()) {
            paths.push_back(argument);
            continue;
        }
        std::vector<QString> found;
        // Broken links are listed too (they are "system" entries), so that a file that has gone
        // is reported rather than passed over; pipes and devices are left alone.
        QDirIterator it(argument, QDir::Files | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.suffix().compare(QLatin1String("kxp"), Qt::CaseInsensitive) == 0 &&
                (info.isFile() || (info.isSymLink() && !info.exists()))) {
                found.push_back(path);
            }
        }
        std::sort(found.begin(), found.end());
        paths.insert(paths.end(), found.begin(), found.end());
    }
    return paths;
}

} // namespace kestrix
