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
