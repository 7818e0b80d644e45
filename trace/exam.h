#pragma once

#include "cpu/machine.h"
#include "trace/trace.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// A column of a trace table in the exam's layout: a register or a memory cell.
struct ExamColumn {
    std::string_view key;     // as --columns names it: "pc", "acc", "m5"
    std::string_view heading; // what heads the column: "PC", "ACC", "m5"
    std::optional<Register> reg;
    int cell = -1; // for a memory cell, 0 to 7
};

// The column a key names: a register's key, "acc" (ACCU1, as most exam tables call it) or a
// cell's ("m0" to "m7").
std::optional<ExamColumn> examColumn(std::string_view key);
// Every key examColumn takes, for a message: "mar, pc, cir, ..., acc, m0 to m7".
std::string examColumnKeys();

// The cells the run names as operands (the cells it reads and stores into), ascending.
std::vector<int> operandCells(const TraceRun& run);
// The cells the run reads as an operand before anything stores into them: the program's data,
// whose values a run depends on. Ascending.
std::vector<int> inputCells(const TraceRun& run);
// The cells the run fetched an instruction from, ascending.
std::vector<int> instructionCells(const TraceRun& run);

// The exam's usual columns: PC, CIR, ACC and the cells the program uses as operands.
std::vector<ExamColumn> defaultExamColumns(const TraceRun& run);

// A run as the exam's trace table shows it: a starting row with the machine before the first
// instruction, then a row per instruction with the values after it, in the columns chosen.
struct ExamTable {
    std::vector<ExamColumn> columns;
    std::vector<std::vector<WordText>> rows; // rows[0] is the starting row; texts as the machine's
    std::string end;                         // the last row's words, as describeEnd has them

    // The text of row r in column c differs from the row before (never for the starting row).
    bool changed(std::size_t r, std::size_t c) const;
};

// The table of a run of the program from a fresh machine (every register and cell "00000000",
// then the program's cells), as traceProgram makes it.
ExamTable examTable(const ProgramCells& program, const TraceRun& run,
                    std::vector<ExamColumn> columns);

// A value as the exam table shows it, in UTF-8: "00000101 (5)"; an instruction register (CIR,
// MRB) shows its text alone.
std::string examText(const ExamTable& table, std::size_t r, std::size_t c);

// What a worksheet puts where a value is left for the pupil: the cell's content, already in the
// format's own escaping; nullopt shows the value itself.
using ExamBlank = std::function<std::optional<std::string>(std::size_t row, std::size_t column)>;

// The table alone, without a page around it, as Markdown or an HTML <table>: the same rows
// that writeExamTrace writes, so a worksheet's key is the trace of its program. With a blank,
// the rows of a worksheet instead; withEnd adds the last row that says how the run ended.
void appendExamMarkdown(std::string& out, const ExamTable& table, const ExamBlank& blank = {},
                        bool withEnd = true);
void appendExamHtml(std::string& out, const ExamTable& table, const ExamBlank& blank = {},
                    bool withEnd = true);

// The exam table as a whole output, in the trace's formats: `kestrix-check trace --layout exam`.
std::string writeExamTrace(const ExamTable& table, TraceFormat format);

} // namespace kestrix
