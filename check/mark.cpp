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
#include <optional>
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
    ProgramResult result{readablePath(source.path), source.error, {}, source.path};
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
    std::vector<RunOutcome> outcomes;
    outcomes.reserve(task.cases.size());
    for (const TaskCase& c : task.cases) {
        outcomes.push_back(runCells(program, c.presets));
        result.cases.push_back({c.name, failures(c, outcomes.back())});
    }
    if (task.feedback) {
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            if (!result.cases[k].passed()) {
                result.cases[k].feedback = feedbackFor(program, task, k, outcomes);
            }
        }
    }
    return result;
}

bool failed(const ProgramResult& result) {
    return !result.error.empty() || std::any_of(result.cases.begin(), result.cases.end(),
                                                [](const CaseResult& c) { return !c.passed(); });
}

bool anyFailed(std::span<const ProgramResult> results) {
    return std::any_of(results.begin(), results.end(),
                       [](const ProgramResult& result) { return failed(result); });
}

void markPrograms(std::span<const ProgramSource> paths, const Task& task, int jobs,
                  const std::function<void(ProgramResult&&)>& deliver,
                  const std::function<void(std::size_t)>& progress) {
    const auto threads = std::min(static_cast<std::size_t>(std::max(jobs, 1)), paths.size());
    if (threads <= 1) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            deliver(markProgram(paths[i], task));
            if (progress) {
                progress(i + 1);
            }
        }
        return;
    }
    // Results marked ahead of the next one to deliver wait in a ring of slots, which workers
    // take and fill without a lock. A worker whose program falls outside the ring waits for the
    // delivery to catch up, and the caller sleeps until a quarter of the ring has come: neither
    // wakes the other for each program, which would cost as many system calls as reading it.
    const std::size_t count = paths.size();
    const std::size_t window = std::max<std::size_t>(256, threads * 64);
    constexpr std::size_t nobody = static_cast<std::size_t>(-1);
    struct Slot {
        std::optional<ProgramResult> result;
        std::atomic<bool> full{false};
    };
    std::vector<Slot> ring(window);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> delivered{0};
    std::atomic<std::size_t> wakeAt{nobody}; // the program whose result wakes the caller
    std::atomic<std::size_t> waiting{0};     // workers waiting for the ring to move on
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable ready;    // the result the caller sleeps for has come
    std::condition_variable advanced; // the delivery moved on, or stopped
    // Taking the lock first, so that a sleeper that has checked and not yet slept is not missed.
    const auto wake = [&mutex](std::condition_variable& sleepers) {
        { const std::lock_guard lock(mutex); }
        sleepers.notify_all();
    };
    const auto work = [&] {
        for (std::size_t i = next++; i < count && !stopped; i = next++) {
            if (i >= delivered + window) {
                std::unique_lock lock(mutex);
                ++waiting;
                advanced.wait(lock, [&] { return stopped || i < delivered + window; });
                --waiting;
                if (stopped) {
                    return;
                }
            }
            Slot& slot = ring[i % window];
            slot.result = markProgram(paths[i], task);
            slot.full = true;
            if (wakeAt == i) {
                wake(ready);
            }
        }
    };
    std::vector<std::jthread> workers;
    // Whatever ends the delivery, the workers stop and are joined before the ring goes.
    const auto stop = [&] {
        stopped = true;
        wake(advanced);
        workers.clear();
    };
    struct Guard {
        const decltype(stop)& end;
        ~Guard() { end(); }
    } guard{stop};
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }
    std::vector<ProgramResult> batch;
    for (std::size_t done = 0; done < count;) {
        // Every result ready in order goes out at once.
        for (; done < count && ring[done % window].full; ++done) {
            Slot& slot = ring[done % window];
            batch.push_back(std::move(*slot.result));
            slot.result.reset();
            slot.full = false;
        }
        if (batch.empty()) {
            std::size_t target = std::min(done + window / 4, count - 1);
            if (ring[target % window].full) {
                target = done;
            }
            std::unique_lock lock(mutex);
            wakeAt = target;
            ready.wait(lock, [&] { return ring[target % window].full.load(); });
            wakeAt = nobody;
            continue;
        }
        delivered = done;
        if (waiting > 0) {
            wake(advanced);
        }
        for (ProgramResult& result : batch) {
            deliver(std::move(result));
        }
        batch.clear();
        if (progress) {
            progress(done);
        }
    }
}

std::vector<ProgramResult> markPrograms(std::span<const ProgramSource> paths, const Task& task,
                                        int jobs,
                                        const std::function<void(std::size_t)>& progress) {
    std::vector<ProgramResult> results;
    results.reserve(paths.size());
    markPrograms(
        paths, task, jobs, [&](ProgramResult&& result) { results.push_back(std::move(result)); },
        progress);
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
        if (sources.empty()) {
            sources = std::move(found);
        } else {
            sources.insert(sources.end(), std::make_move_iterator(found.begin()),
                           std::make_move_iterator(found.end()));
        }
    }
    return sources;
}

} // namespace kestrix
