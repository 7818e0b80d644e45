#pragma once

#include "check/mark.h"
#include "check/taskfile.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kestrix {

enum class ReportFormat { text, csv, json, junit, gradescope, tap, gradebook };

// The names --report takes, the default first.
inline constexpr std::array<std::pair<std::string_view, ReportFormat>, 7> reportFormats{{
    {"text", ReportFormat::text},
    {"csv", ReportFormat::csv},
    {"json", ReportFormat::json},
    {"junit", ReportFormat::junit},
    {"gradescope", ReportFormat::gradescope},
    {"tap", ReportFormat::tap},
    {"gradebook", ReportFormat::gradebook},
}};

// Every report is the teacher's: it holds the hidden cases too, marked as hidden. A learner's
// report is what Gradescope shows a learner: the gradescope report gives hidden cases the
// visibility "hidden". A program whose error is set (it could not be read or was refused) is one
// row counted as an error, whatever cases it holds; other programs' cases come in the task's
// order, which gives each its points. taskPath: the task file as given, named by the JSON, JUnit
// and TAP reports.
std::string writeReport(std::span<const ProgramResult> results, const Task& task,
                        std::string_view taskPath, ReportFormat format);

class ReportWriter; // one format's writer, in report.cpp

// The same report written as the results come, in the order of programs, so that a class's
// report is never held whole: out is handed each piece as it is ready. The text, CSV and
// gradebook reports keep no result, only each program's score (the text report's score block);
// the others, whose heads count every case, keep each program's written part until finish.
// What out throws comes out of add and finish. programs must outlive the stream: the text
// report names them again in its score block.
class ReportStream {
public:
    ReportStream(ReportFormat format, const Task& task, std::string_view taskPath,
                 std::span<const ProgramSource> programs,
                 std::function<void(std::string_view piece)> out);
    ~ReportStream();
    ReportStream(const ReportStream&) = delete;
    ReportStream& operator=(const ReportStream&) = delete;

    void add(ProgramResult&& result);
    void finish();

private:
    std::unique_ptr<ReportWriter> writer_;
};

// "N passed, M failed", counting every case of every program, and ", K errors" when programs
// could not be read or were refused.
std::string summaryLine(std::span<const ProgramResult> results);

} // namespace kestrix
