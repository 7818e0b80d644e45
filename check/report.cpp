/*
 * Turns marked programs into one report in any of seven formats, fed to an output function piece
 * by piece. ReportStream takes results one at a time and writeReport takes a finished list; both
 * measure the text table's columns, get a writer from writerFor, call add for each program in
 * order and finish once at the end. Text, CSV and gradebook write rows as results come, while the
 * formats built on HeadedWriter keep each program's part until the head can be written. Scores,
 * limits and hidden flags come from the task, matched to a result's cases by position, and the
 * counts go through one shared tally.
 */
#include "report.h"

#include "files/pathtext.h"
#include "trace/textout.h"

#include <algorithm>
#include <optional>

namespace kestrix {

namespace {

// The separator goes only between parts, so an empty list gives an empty string and a passing case
// gives an empty reason field.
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

// A failing case's reasons, then each hypothesis on why, as the reports that speak in words give
// them.
std::vector<std::string> reasonsWithFeedback(const CaseResult& c) {
    // Copied so that the case keeps its bare reasons: some reports print those alone, without the
    // hypotheses.
    std::vector<std::string> lines = c.reasons;
    for (const Feedback& feedback : c.feedback) {
        lines.push_back("hypothesis: " + feedback.text);
    }
    return lines;
}

// What the task says of a program's case k: its cases come in the task's order.
int pointsOf(const Task& task, std::size_t k) {
    // A case past the task's end counts one point, so with three cases in the task k = 3 gives 1
    // rather than reading out of range.
    return k < task.cases.size() ? task.cases[k].points : 1;
}

// A case past the task's end counts as not hidden.
bool hiddenOf(const Task& task, std::size_t k) {
    return k < task.cases.size() && task.cases[k].hidden;
}

// There is no partial credit: a case earns all its points or none.
int scoreOf(const Task& task, std::size_t k, const CaseResult& c) {
    return c.passed() ? pointsOf(task, k) : 0;
}

// The points of the whole task, hidden cases included; this is what a program that could not be
// read is marked out of.
int maxScore(const Task& task) {
    int total = 0;
    for (const TaskCase& c : task.cases) {
        total += c.points;
    }
    return total;
}

// One tally for a single program or a whole report. score and max stay 0 when the counting is done
// without a task.
struct Counts {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t errors = 0; // programs that could not be read or were refused
    int score = 0;
    int max = 0;
};

// A program with an error is one error whatever cases it holds: none of them ran.
void add(Counts& counts, const ProgramResult& result, const Task* task) {
    // The program still owes the task's full points: with cases worth 2 and 3 it scores 0/5, so an
    // unreadable file lowers the total instead of dropping out of it. With the first case failed
    // and the second passed it would be 3/5.
    if (!result.error.empty()) {
        ++counts.errors;
        counts.max += task ? maxScore(*task) : 0;
        return;
    }
    for (std::size_t k = 0; k < result.cases.size(); ++k) {
        const CaseResult& c = result.cases[k];
        // The conditional names the counter itself, not a copy, so the increment lands in passed
        // or failed.
        ++(c.passed() ? counts.passed : counts.failed);
        if (task) {
            counts.score += scoreOf(*task, k, c);
            counts.max += pointsOf(*task, k);
        }
    }
}

// Without a task only passed, failed and errors are filled in, which is enough for summaryOf.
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

// Errors are named only when there are some: "3 passed, 1 failed", but "3 passed, 1 failed, 1
// error" and "2 errors".
std::string summaryOf(const Counts& counts) {
    std::string line =
        std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) + " failed";
    if (counts.errors > 0) {
        line += ", " + std::to_string(counts.errors) + (counts.errors == 1 ? " error" : " errors");
    }
    return line;
}

std::string scoreText(const Counts& counts) {
    return std::to_string(counts.score) + "/" + std::to_string(counts.max);
}

// The path stands in when the task has no title, so a report's heading is not left blank.
std::string taskName(const Task& task, std::string_view taskPath) {
    return task.title.empty() ? std::string(taskPath) : task.title;
}

// Both the column measuring and the printed rows go through this function, so the " (hidden)"
// suffix is included in the width. A change made to only one side would break the alignment.
std::string terminalCaseName(const Task& task, std::size_t k, std::string_view name) {
    std::string shown = terminalText(name);
    if (hiddenOf(task, k)) {
        shown += " (hidden)";
    }
    return shown;
}

// Pads to the column's width plus a gap of two spaces, counting display columns and not bytes. The
// width must be no less than the text's own: the subtraction is unsigned and would wrap to a huge
// count. "ab" in a column of 4 gets 4 - 2 + 2 = 4 spaces.
std::string padded(std::string_view text, std::size_t width) {
    return std::string(text) + std::string(width - displayWidth(text) + 2, ' ');
}

// "passed" and "failed" are both six characters and "error" is five, so this is the widest result.
constexpr std::size_t resultWidth = std::string_view("passed").size();

} // namespace

// Writes one report as results come.
class ReportWriter {
public:
    explicit ReportWriter(std::function<void(std::string_view)> out) : out_(std::move(out)) {}
    virtual ~ReportWriter() = default;
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Called once for each program, in the report's order: writers number programs by arrival, and
    // some put commas or test numbers into the text at this point.
    virtual void add(ProgramResult&& result) = 0;
    // Called once, after the last add. Whatever depends on all the results, such as totals,
    // closing brackets and held parts, is written here.
    virtual void finish() = 0;

protected:
    void put(std::string_view piece) { out_(piece); }

private:
    // Receives the report in consecutive pieces, some of them possibly empty. A piece is a view
    // into a buffer that the writer clears or drops right afterwards, so the function must copy
    // what it wants to keep.
    std::function<void(std::string_view)> out_;
};

namespace {

// The text table: its columns' widths are known before the first row, the Program column's
// from every program's name and the Case column's from the task's cases. The one exception: a
// table in which no program could be read has no case names, and its Case column is as wide as
// its heading; the rows of errors before the first program read wait until that is known.
class TextWriter : public ReportWriter {
public:
    TextWriter(std::function<void(std::string_view)> out, const Task& task,
               std::string_view taskPath, std::size_t programWidth, std::size_t caseWidth,
               std::function<std::string(std::size_t)> nameOf)
        : ReportWriter(std::move(out)), task_(task), programWidth_(programWidth),
          caseWidthRead_(caseWidth), nameOf_(std::move(nameOf)) {
        // The title line needs no column widths, so it goes out at once; the heading row waits for
        // start. The task's path is used only here and is not stored.
        put("Task: " + terminalText(taskName(task, taskPath)) + "\n");
    }

    void add(ProgramResult&& result) override {
        const Counts counts = count(result, task_);
        // Only the numbers are kept for the score table at the end; the names are fetched again
        // through nameOf_ by the same index, which is why results must arrive in the order of the
        // programs.
        scores_.emplace_back(counts.score, counts.max);
        // Qualified because the plain name would find this class's own add. The total is taken
        // without the task, as the closing summary shows no score.
        kestrix::add(total_, result, nullptr);
        const std::string program = terminalText(result.program);
        if (!result.error.empty()) {
            // No heading has been written yet, so the row cannot be laid out. Its texts are stored
            // already in terminal form, and start writes them under the heading.
            if (!caseWidth_) {
                waiting_.emplace_back(program, terminalText(result.error));
                return;
            }
            put(row(program, "", "error", {terminalText(result.error)}));
            return;
        }
        // The first program without an error fixes the Case column at the width measured from the
        // cases; later calls do nothing.
        start(caseWidthRead_);
        std::string rows;
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            std::vector<std::string> reasons;
            for (const std::string& reason : reasonsWithFeedback(c)) {
                reasons.push_back(terminalText(reason));
            }
            rows += row(program, terminalCaseName(task_, k, c.name),
                        c.passed() ? "passed" : "failed", reasons);
        }
        put(rows);
    }

    void finish() override {
        // Has an effect only if every program had an error, or there were none: the heading and
        // waiting rows then come out with a Case column of four.
        start(std::string_view("Case").size());
        std::string block = "\n" + padded("Program", programWidth_) + "Score\n";
        for (std::size_t p = 0; p < scores_.size(); ++p) {
            block += padded(nameOf_(p), programWidth_) + std::to_string(scores_[p].first) + "/" +
                     std::to_string(scores_[p].second) + "\n";
            // Sends the score table on in chunks, so that a long list of programs is not built up
            // as one string.
            if (block.size() >= pieceSize) {
                put(block);
                block.clear();
            }
        }
        // The last, partly filled chunk goes out together with the summary line.
        put(block + summaryOf(total_) + "\n");
    }

private:
    static constexpr std::size_t pieceSize = 64 * 1024;

    // The heading and the rows that waited for it.
    void start(std::size_t caseWidth) {
        // A set width means the heading is already out, so it is written once however often this
        // is called.
        if (caseWidth_) {
            return;
        }
        // Set before the waiting rows are built, because row reads the width from here.
        caseWidth_ = caseWidth;
        std::string out = padded("Program", programWidth_) + padded("Case", caseWidth) +
                          padded("Result", resultWidth) + "Reason\n";
        for (const auto& [program, error] : waiting_) {
            out += row(program, "", "error", {error});
        }
        waiting_.clear();
        put(out);
    }

    // Needs caseWidth_ to be set, so start must have run. The first reason stands on the row
    // itself and the others each get a line of their own below it.
    std::string row(std::string_view program, std::string_view name, std::string_view result,
                    const std::vector<std::string>& reasons) const {
        std::string line = padded(program, programWidth_) + padded(name, *caseWidth_);
        if (reasons.empty()) {
            // Left unpadded so that a row without reasons has no trailing spaces.
            line += result;
        } else {
            // The 6 is the two-space gap after each of three columns. With widths 7 and 4 the
            // indent is 7 + 4 + 6 + 6 = 23, the same as the padded columns 9 + 6 + 8, so further
            // reasons line up under the first.
            const std::string indent(programWidth_ + *caseWidth_ + resultWidth + 6, ' ');
            line += padded(result, resultWidth) + reasons.front();
            for (std::size_t i = 1; i < reasons.size(); ++i) {
                line += "\n" + indent + reasons[i];
            }
        }
        return line + "\n";
    }

    const Task& task_;
    std::size_t programWidth_;
    // The Case column's width if any program can be read.
    std::size_t caseWidthRead_;
    // Empty until the heading has been written, and so also the sign that rows of errors must
    // still wait.
    std::optional<std::size_t> caseWidth_;
    std::function<std::string(std::size_t)> nameOf_;
    std::vector<std::pair<std::string, std::string>> waiting_; // program, error
    std::vector<std::pair<int, int>> scores_;                  // each program's score, max
    Counts total_;
};

// Appends to whatever out already holds, so the first field is told by a flag and not by out being
// empty.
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

class CsvWriter : public ReportWriter {
public:
    CsvWriter(std::function<void(std::string_view)> out, const Task& task)
        : ReportWriter(std::move(out)), task_(task), taskMax_(std::to_string(maxScore(task))) {
        put("program,case,result,score,points,hidden,reason\r\n");
    }

    void add(ProgramResult&& result) override {
        std::string out;
        if (!result.error.empty()) {
            // An error gets a single row with an empty case name, 0 points out of the whole
            // task's, and the message in the reason column.
            appendCsvRow(out, {result.program, "", "error", "0", taskMax_, "false", result.error});
            put(out);
            return;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            // The fields are views of temporary strings, which live until this call's full
            // expression ends. Naming the list first and passing it afterwards would leave the
            // views dangling.
            appendCsvRow(out,
                         {result.program, c.name, c.passed() ? "passed" : "failed",
                          std::to_string(scoreOf(task_, k, c)), std::to_string(pointsOf(task_, k)),
                          hiddenOf(task_, k) ? "true" : "false", joined(c.reasons, "; ")});
        }
        put(out);
    }

    void finish() override {}

private:
    const Task& task_;
    std::string taskMax_;
};

// Gives one row for each program whatever its number of cases. An unreadable program in a task
// worth 5 points gives score 0, max 5, passed 0, failed 0 and errors 1.
class GradebookWriter : public ReportWriter {
public:
    GradebookWriter(std::function<void(std::string_view)> out, const Task& task)
        : ReportWriter(std::move(out)), task_(task) {
        put("file,score,max,passed,failed,errors\r\n");
    }

    void add(ProgramResult&& result) override {
        const Counts counts = count(result, task_);
        std::string out;
        appendCsvRow(out, {result.program, std::to_string(counts.score), std::to_string(counts.max),
                           std::to_string(counts.passed), std::to_string(counts.failed),
                           std::to_string(counts.errors)});
        put(out);
    }

    void finish() override {}

private:
    const Task& task_;
};

// Writes null for an empty text, so that a reader can tell "no error" or "no title" from a
// message.
void appendJsonOrNull(std::string& out, std::string_view utf8) {
    if (utf8.empty()) {
        out += "null";
    } else {
        appendJsonString(out, utf8);
    }
}

// The reports whose heads count every case: each program's part is written as its result
// comes and waits, the result itself gone, until the head can be written at the end.
class HeadedWriter : public ReportWriter {
public:
    HeadedWriter(std::function<void(std::string_view)> out, const Task& task, std::size_t programs)
        : ReportWriter(std::move(out)), task_(task), programs_(programs) {
        // The expected number of programs is only a reservation here; the parts themselves are
        // counted as they come.
        parts_.reserve(programs);
    }

    void add(ProgramResult&& result) override {
        kestrix::add(total_, result, &task_);
        // The part's index is the number stored before it, so the first program gets 0.
        parts_.push_back(part(result, parts_.size()));
        // The part may wait until the end of a long marking, so spare capacity left over from
        // building it is given back where the library allows.
        parts_.back().shrink_to_fit();
    }

    void finish() override {
        // The head is built after every part, so it may use what the parts have counted, such as
        // the last TAP test number, as well as the totals.
        std::string out = head(total_);
        for (std::string& part : parts_) {
            out += part;
            part = {};
            if (out.size() >= pieceSize) {
                put(out);
                out.clear();
            }
        }
        put(out + tail(total_));
    }

protected:
    virtual std::string head(const Counts& total) = 0;
    virtual std::string part(const ProgramResult& result, std::size_t p) = 0;
    virtual std::string tail(const Counts& total) = 0;

    const Task& task_;
    // Known before any result comes, so the first part can already depend on whether more will
    // follow.
    std::size_t programs_; // how many the report is to have
    std::size_t added() const { return parts_.size(); }

private:
    // A threshold and not a limit: a piece is sent once it has reached this size, and one large
    // part can take it well beyond.
    static constexpr std::size_t pieceSize = 64 * 1024;
    std::vector<std::string> parts_;
    Counts total_;
};

class JsonWriter : public HeadedWriter {
public:
    JsonWriter(std::function<void(std::string_view)> out, const Task& task,
               std::string_view taskPath, std::size_t programs)
        : HeadedWriter(std::move(out), task, programs), taskPath_(taskPath) {}

private:
    std::string head(const Counts& total) override {
        std::string out = "{\n  \"task\": ";
        appendJsonString(out, taskPath_);
        out += ",\n  \"title\": ";
        appendJsonOrNull(out, task_.title);
        out += ",\n  \"passed\": " + std::to_string(total.passed) +
               ",\n  \"failed\": " + std::to_string(total.failed) +
               ",\n  \"errors\": " + std::to_string(total.errors) + ",\n  \"programs\": [";
        return out;
    }

    std::string part(const ProgramResult& result, std::size_t p) override {
        const Counts counts = count(result, task_);
        // The comma comes before each program but the first, so no part has to know whether it is
        // the last.
        std::string out = p > 0 ? ",\n" : "\n";
        out += "    {\n      \"program\": ";
        appendJsonString(out, result.program);
        out += ",\n      \"error\": ";
        appendJsonOrNull(out, result.error);
        out += ",\n      \"score\": " + std::to_string(counts.score) +
               ",\n      \"max_score\": " + std::to_string(counts.max) +
               ",\n      \"passed\": " + std::to_string(counts.passed) +
               ",\n      \"failed\": " + std::to_string(counts.failed) + ",\n      \"cases\": [";
        // A program with an error shows an empty case list even if it holds cases, in keeping with
        // the counts, which skip them too.
        const std::size_t shown = result.error.empty() ? result.cases.size() : 0;
        for (std::size_t k = 0; k < shown; ++k) {
            const CaseResult& c = result.cases[k];
            out += k > 0 ? ",\n" : "\n";
            out += "        {\"name\": ";
            appendJsonString(out, c.name);
            out += c.passed() ? ", \"result\": \"passed\"" : ", \"result\": \"failed\"";
            out += ", \"score\": " + std::to_string(scoreOf(task_, k, c)) +
                   ", \"points\": " + std::to_string(pointsOf(task_, k)) +
                   ", \"hidden\": " + (hiddenOf(task_, k) ? "true" : "false") + ", \"reasons\": [";
            for (std::size_t i = 0; i < c.reasons.size(); ++i) {
                if (i > 0) {
                    out += ", ";
                }
                appendJsonString(out, c.reasons[i]);
            }
            out += "]";
            // The key is there for a failing case whenever the task asks for feedback, so an empty
            // list means that no hypothesis was found, while a missing key means that none was
            // asked for or the case passed.
            if (task_.feedback && !c.passed()) {
                out += ", \"feedback\": [";
                for (std::size_t i = 0; i < c.feedback.size(); ++i) {
                    // Kind and id go in without escaping, so both must be free of quotes,
                    // backslashes and control characters.
                    out += std::string(i > 0 ? ", " : "") + "{\"kind\": \"" +
                           std::string(feedbackKindName(c.feedback[i].kind)) + "\", \"id\": \"" +
                           std::string(c.feedback[i].id) + "\"}";
                }
                out += "]";
            }
            out += "}";
        }
        out += shown == 0 ? "]\n    }" : "\n      ]\n    }";
        return out;
    }

    // With no programs the bracket closes on the line that opened it, giving "programs": [].
    std::string tail(const Counts&) override { return added() == 0 ? "]\n}\n" : "\n  ]\n}\n"; }

    std::string taskPath_;
};

// Gradescope's results.json: what a learner sees of the marking. A hidden case is there with
// the visibility "hidden": Gradescope shows it to the teacher only.
class GradescopeWriter : public HeadedWriter {
public:
    using HeadedWriter::HeadedWriter;

private:
    std::string head(const Counts& total) override {
        return "{\n  \"score\": " + std::to_string(total.score) +
               ",\n  \"max_score\": " + std::to_string(total.max) + ",\n  \"tests\": [";
    }

    std::string part(const ProgramResult& result, std::size_t) override {
        std::string out;
        const auto test = [&](std::string_view name, int score, int max, bool passed,
                              std::string_view output, bool hidden) {
            // The comma depends on whether any test has been written, not on the program's index:
            // a program without cases adds no test, and a comma for it would break the JSON.
            out += first_ ? "\n" : ",\n";
            first_ = false;
            out += "    {\"name\": ";
            appendJsonString(out, name);
            out += ", \"score\": " + std::to_string(score) +
                   ", \"max_score\": " + std::to_string(max) +
                   ", \"status\": " + (passed ? "\"passed\"" : "\"failed\"") + ", \"output\": ";
            appendJsonString(out, output);
            out +=
                std::string(", \"visibility\": ") + (hidden ? "\"hidden\"" : "\"visible\"") + "}";
        };
        // Gradescope marks one hand-in at a time; several programs are told apart by their
        // names.
        const bool several = programs_ > 1;
        const std::string prefix = several ? result.program + ": " : std::string();
        if (!result.error.empty()) {
            // The error becomes one visible failed test worth the whole task, so its maximum
            // agrees with what the tally adds to max_score.
            test(several ? result.program : std::string("program file"), 0, maxScore(task_), false,
                 result.error, false);
            return out;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            // The output holds the reasons and then the hypotheses, one to a line; it is empty for
            // a passing case.
            test(prefix + c.name, scoreOf(task_, k, c), pointsOf(task_, k), c.passed(),
                 joined(reasonsWithFeedback(c), "\n"), hiddenOf(task_, k));
        }
        return out;
    }

    std::string tail(const Counts&) override { return first_ ? "]\n}\n" : "\n  ]\n}\n"; }

    // Carried from part to part, so the parts must appear in the order they were made. It also
    // tells the tail whether the list stayed empty.
    bool first_ = true;
};

// A TAP description: one line, and no '#', which would start a directive.
std::string tapDescription(std::string_view utf8) {
    std::string out;
    for (const char ch : terminalText(utf8)) {
        // The backslash is escaped as well, so that one already in the text is not taken for the
        // start of an escape: a#b becomes a\#b, and a\b becomes a\\b.
        if (ch == '#' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out;
}

class TapWriter : public HeadedWriter {
public:
    TapWriter(std::function<void(std::string_view)> out, const Task& task,
              std::string_view taskPath, std::size_t programs)
        : HeadedWriter(std::move(out), task, programs), taskPath_(taskPath) {}

private:
    std::string head(const Counts&) override {
        // The plan line needs the number of all tests. It is right because the head is asked for
        // only after every part has raised number_.
        return "TAP version 13\n1.." + std::to_string(number_) + "\n";
    }

    std::string part(const ProgramResult& result, std::size_t) override {
        std::string body;
        const auto test = [&](bool ok, std::string_view description, int score, int max,
                              bool hidden, std::string_view reason) {
            // Numbers run on through all programs: after a program with three cases the next one
            // starts at 4. The lines between --- and ... are the test's YAML block.
            body += (ok ? "ok " : "not ok ") + std::to_string(++number_) + " - " +
                    tapDescription(description) + "\n  ---\n  score: " + std::to_string(score) +
                    "\n  points: " + std::to_string(max) + "\n";
            if (hidden) {
                body += "  hidden: true\n";
            }
            if (!reason.empty()) {
                body += "  message: ";
                // A JSON string is also a valid double-quoted YAML value, so quotes and line
                // breaks in the reason cannot end the block early.
                appendJsonString(body, reason);
                body += "\n";
            }
            body += "  ...\n";
        };
        if (!result.error.empty()) {
            test(false, result.program, 0, maxScore(task_), false, result.error);
            return body;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            const CaseResult& c = result.cases[k];
            test(c.passed(), result.program + ": " + c.name, scoreOf(task_, k, c),
                 pointsOf(task_, k), hiddenOf(task_, k), joined(c.reasons, "; "));
        }
        return body;
    }

    std::string tail(const Counts& total) override {
        // A line that starts with # is a comment in TAP, so the score and summary do not count as
        // a test.
        return "# " + tapDescription(taskName(task_, taskPath_)) + ": score " + scoreText(total) +
               ", " + summaryOf(total) + "\n";
    }

    std::string taskPath_;
    std::size_t number_ = 0;
};

std::string xmlAttribute(std::string_view utf8) {
    std::string out;
    appendXml(out, utf8);
    return out;
}

// The caller gives the number of tests, as errors must be in it too: 3 passed, 1 failed and 1
// unreadable program make tests="5".
std::string junitCounts(std::size_t tests, const Counts& counts) {
    return "tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(counts.failed) +
           "\" errors=\"" + std::to_string(counts.errors) + "\"";
}

class JunitWriter : public HeadedWriter {
public:
    JunitWriter(std::function<void(std::string_view)> out, const Task& task,
                std::string_view taskPath, std::size_t programs)
        : HeadedWriter(std::move(out), task, programs), taskPath_(taskPath) {}

private:
    std::string head(const Counts& total) override {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" +
               xmlAttribute(taskName(task_, taskPath_)) + "\" " +
               junitCounts(total.passed + total.failed + total.errors, total) + ">\n";
    }

    std::string part(const ProgramResult& result, std::size_t) override {
        const Counts counts = count(result, task_);
        const std::string program = xmlAttribute(result.program);
        std::string out = "  <testsuite name=\"" + program + "\" " +
                          junitCounts(counts.passed + counts.failed + counts.errors, counts) +
                          ">\n    <properties><property name=\"score\" value=\"" +
                          std::to_string(counts.score) +
                          "\"/><property name=\"max_score\" value=\"" + std::to_string(counts.max) +
                          "\"/></properties>\n";
        if (!result.error.empty()) {
            const std::string message = xmlAttribute(result.error);
            // The error is written as a test case of its own, which matches the one error that the
            // suite's counts hold.
            out += "    <testcase classname=\"" + program +
                   "\" name=\"program file\"><error message=\"" + message + "\">" + message +
                   "</error></testcase>\n  </testsuite>\n";
            return out;
        }
        for (const CaseResult& c : result.cases) {
            out +=
                "    <testcase classname=\"" + program + "\" name=\"" + xmlAttribute(c.name) + "\"";
            if (c.passed()) {
                out += "/>\n";
                continue;
            }
            // The attribute carries the bare reasons on one line; the element's text repeats them
            // one to a line and adds the hypotheses.
            out += "><failure message=\"" + xmlAttribute(joined(c.reasons, "; ")) + "\">";
            const std::vector<std::string> lines = reasonsWithFeedback(c);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (i > 0) {
                    out += '\n';
                }
                appendXml(out, lines[i]);
            }
            out += "</failure></testcase>\n";
        }
        return out + "  </testsuite>\n";
    }

    std::string tail(const Counts&) override { return "</testsuites>\n"; }

    std::string taskPath_;
};

// The widths and nameOf matter only to the text table, and the number of programs only to the
// writers with a head. Every writer keeps a reference to the task, which must therefore outlive
// it.
std::unique_ptr<ReportWriter> writerFor(ReportFormat format, const Task& task,
                                        std::string_view taskPath,
                                        std::function<void(std::string_view)> out,
                                        std::size_t programWidth, std::size_t caseWidth,
                                        std::function<std::string(std::size_t)> nameOf,
                                        std::size_t programs) {
    switch (format) {
    case ReportFormat::text:
        return std::make_unique<TextWriter>(std::move(out), task, taskPath, programWidth, caseWidth,
                                            std::move(nameOf));
    case ReportFormat::csv:
        return std::make_unique<CsvWriter>(std::move(out), task);
    case ReportFormat::gradebook:
        return std::make_unique<GradebookWriter>(std::move(out), task);
    case ReportFormat::json:
        return std::make_unique<JsonWriter>(std::move(out), task, taskPath, programs);
    case ReportFormat::junit:
        return std::make_unique<JunitWriter>(std::move(out), task, taskPath, programs);
    case ReportFormat::gradescope:
        return std::make_unique<GradescopeWriter>(std::move(out), task, programs);
    case ReportFormat::tap:
        return std::make_unique<TapWriter>(std::move(out), task, taskPath, programs);
    }
    return nullptr; // every format is named above
}

// Bytes equal columns here because the headings passed in are plain ASCII.
constexpr std::size_t headingWidth(std::string_view heading) {
    return heading.size();
}

} // namespace

// Widths come from the sources and the task, since no result exists yet; the results added later
// must bear these programs' readable paths and the task's case names, or the padding no longer
// fits. Some formats write their heading during construction, so out must be ready to be called by
// then.
ReportStream::ReportStream(ReportFormat format, const Task& task, std::string_view taskPath,
                           std::span<const ProgramSource> programs,
                           std::function<void(std::string_view)> out) {
    std::size_t programWidth = headingWidth("Program");
    for (const ProgramSource& program : programs) {
        programWidth =
            std::max(programWidth, displayWidth(terminalText(readablePath(program.path))));
    }
    std::size_t caseWidth = headingWidth("Case");
    for (std::size_t k = 0; k < task.cases.size(); ++k) {
        caseWidth =
            std::max(caseWidth, displayWidth(terminalCaseName(task, k, task.cases[k].name)));
    }
    writer_ = writerFor(
        format, task, taskPath, std::move(out), programWidth, caseWidth,
        [programs](std::size_t p) { return terminalText(readablePath(programs[p].path)); },
        programs.size());
}

// Defined here because destroying the writer needs the complete ReportWriter, which only this file
// defines.
ReportStream::~ReportStream() = default;

// Results must come in the order of the programs given to the constructor.
void ReportStream::add(ProgramResult&& result) {
    writer_->add(std::move(result));
}

void ReportStream::finish() {
    writer_->finish();
}

std::string writeReport(std::span<const ProgramResult> results, const Task& task,
                        std::string_view taskPath, ReportFormat format) {
    // The widths of the rows the results give.
    std::size_t programWidth = headingWidth("Program");
    std::size_t caseWidth = headingWidth("Case");
    for (const ProgramResult& result : results) {
        if (!result.error.empty() || !result.cases.empty()) {
            programWidth = std::max(programWidth, displayWidth(terminalText(result.program)));
        }
        // A row for an error has an empty case name, so such a program does not widen the Case
        // column.
        if (!result.error.empty()) {
            continue;
        }
        for (std::size_t k = 0; k < result.cases.size(); ++k) {
            caseWidth =
                std::max(caseWidth, displayWidth(terminalCaseName(task, k, result.cases[k].name)));
        }
    }
    std::string report;
    // The same writers as for a stream, with every piece appended to one string. Names come from
    // the results by index, in the order in which they are added below.
    const std::unique_ptr<ReportWriter> writer = writerFor(
        format, task, taskPath, [&report](std::string_view piece) { report += piece; },
        programWidth, caseWidth,
        [results](std::size_t p) { return terminalText(results[p].program); }, results.size());
    for (const ProgramResult& result : results) {
        // add takes its result by rvalue and the caller's list is const, so each one is copied,
        // one at a time.
        ProgramResult copy = result;
        writer->add(std::move(copy));
    }
    writer->finish();
    return report;
}

std::string summaryLine(std::span<const ProgramResult> results) {
    // Counted without a task, as the line shows no score.
    return summaryOf(count(results));
}

} // namespace kestrix
