#pragma once

#include "check/mark.h"
#include "check/taskfile.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kestrix {

enum class ReportFormat { text, csv, json, junit };

// The names --report takes, the default first.
inline constexpr std::array<std::pair<std::string_view, ReportFormat>, 4> reportFormats{{
    {"text", ReportFormat::text},
    {"csv", ReportFormat::csv},
    {"json", ReportFormat::json},
    {"junit", ReportFormat::junit},
}};

// taskPath: the task file as given, named by the JSON and JUnit reports.
std::string writeReport(std::span<const ProgramResult> results, const Task& task,
                        std::string_view taskPath, ReportFormat format);

// "N passed, M failed", counting every case of every program.
std::string summaryLine(std::span<const ProgramResult> results);

} // namespace kestrix
