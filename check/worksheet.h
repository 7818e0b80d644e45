#pragma once

#include "cpu/machine.h"
#include "trace/exam.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// The most instructions a worksheet's run may take: a sheet is one printed page.
inline constexpr std::size_t worksheetSteps = 30;
// The most sheets one worksheet holds.
inline constexpr int mostVariants = 100;

enum class WorksheetFormat { html, markdown, moodle };

// Which values of the trace table a sheet leaves blank for the pupil.
enum class Blanks {
    changed, // those an instruction changed
    all,     // every value after the starting row
    rows,    // every value of the steps named
};

struct WorksheetOptions {
    std::string title; // UTF-8: the task's title or the program's name
    Blanks blanks = Blanks::changed;
    std::vector<int> blankSteps;     // for Blanks::rows: steps from 1, ascending
    std::vector<ExamColumn> columns; // empty: the exam's usual columns
    int variants = 0;                // 0: one sheet of the program as it is
    std::uint64_t seed = 1;
    bool parsons = false;
    WorksheetFormat format = WorksheetFormat::html;
};

// A worksheet that cannot be made of this program; what() says why, in UTF-8.
class WorksheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A generator of numbers that is the same on every platform and library (SplitMix64), so that
// the same seed gives the same sheets everywhere.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // From 0 to n - 1, each as likely (n > 0).
    std::uint64_t below(std::uint64_t n);

private:
    std::uint64_t state_;
};

// "1,3,5-7" as ascending steps, each once; nullopt when the text is not such a list.
std::optional<std::vector<int>> parseSteps(std::string_view text);

// count programs whose data (the input cells of trace/exam.h that the run does not also fetch
// as instructions) hold other values, all different, that keep
// the program's path: each is run by the one cycle, and kept only when it fetches the same
// cells in the same order and ends the same way. Throws WorksheetError when the program reads
// no data or too few such values turn up.
std::vector<ProgramCells> pathVariants(const ProgramCells& program, int count,
                                       SeededRandom& random);

// The whole worksheet: the sheets, numbered, then the answer key. Throws WorksheetError.
std::string writeWorksheet(const ProgramCells& program, const WorksheetOptions& options);

} // namespace kestrix
