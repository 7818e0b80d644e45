// The page's way into the core: the machine, the file format, the cell check, the cycle, the
// trace, the tables and the practice, as plain C functions over bytes. It holds no logic of its
// own: each function hands its arguments to the core and its answer back. Texts cross as the
// machine's own bytes (or UTF-8 where the core writes UTF-8) in the session's output buffer, read
// with kx_out_data and kx_out_size.
#include "cpu/cellcheck.h"
#include "cpu/cycle.h"
#include "cpu/endings.h"
#include "cpu/errortext.h"
#include "cpu/instructions.h"
#include "cpu/machine.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "cpu/wordtip.h"
#include "format/programformat.h"
#include "layout/diagram.h"
#include "practice/answers.h"
#include "practice/practice.h"
#include "practice/rules.h"
#include "practice/sets.h"
#include "trace/textout.h"
#include "trace/trace.h"

#include <array>
#include <cstddef>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrix;

// The page's machine with what the bridge hands back between calls.
struct Session {
    MachineState state;
    ProgramCells program;                  // the cells of the last program file read
    std::vector<TraceRun> runs;            // the newest traceRunLimit since the last clear
    RunResult result;                      // of the last run
    std::array<bool, cellCount> changed{}; // the cells the last run's stores changed
    std::optional<Practice> practice;      // the practice begun last
    std::string out;                       // the last text asked for
    // While a run goes on, its recorder, whose rows the page shows as they come.
    const TraceRecorder* recording = nullptr;
};

// Step messages go to the page's Module.showstep(bytes), whose promise the run awaits: ASYNCIFY
// unwinds the cycle meanwhile, so the page stays live. Only the functions of a Step run's path
// can unwind (web/asyncify-only.txt names them); Run takes the cycle straight through, which
// ASYNCIFY leaves as it is.
EM_ASYNC_JS(void, kx_await_showstep, (const char* data, std::size_t size),
            { await Module.showstep(HEAPU8.slice(data, data + size)); });

// The front end of a Step run: a message at every instruction, awaited.
class PageFrontEnd : public CycleFrontEnd {
public:
    bool stepmode() override { return true; }
    void showstep(std::string_view message) override {
        kx_await_showstep(message.data(), message.size());
    }
};

std::string_view bytes(const char* data, std::size_t size) {
    return {data, size};
}

Register reg(int r) {
    return static_cast<Register>(r);
}

void appendColour(std::string& out, Colour c) {
    out += "[" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
           std::to_string(c.blue) + "]";
}

void appendRect(std::string& out, Rect r) {
    out += "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
           "," + std::to_string(r.height) + "]";
}

void appendName(std::string& out, std::string_view key, std::string_view value) {
    appendJsonString(out, key);
    out += ":";
    appendJsonString(out, value);
}

// The core's tables as one JSON text: the application's title, names, endings and the diagram, as
// the page draws them.
std::string tablesJson() {
    constexpr std::array<std::string_view, 3> fields{"cell", "instruction", "number"};
    constexpr std::array<std::string_view, 5> kinds{"box", "caption", "address", "field", "bar"};
    std::string out = "{";
    appendName(out, "applicationTitle", applicationTitle);
    out += ",\"registers\":[";
    for (const RegisterName& name : registerNames) {
        out += name.reg == Register::mar ? "{" : ",{";
        appendName(out, "key", name.key);
        out += ",";
        appendName(out, "label", name.label);
        out += ",";
        appendName(out, "unit", name.unit);
        out += ",";
        appendName(out, "field", fields[static_cast<std::size_t>(name.field)]);
        out += "}";
    }
    out += "],\"traceOrder\":[";
    for (std::size_t i = 0; i < traceOrder.size(); ++i) {
        out += (i > 0 ? "," : "") + std::to_string(static_cast<int>(traceOrder[i]));
    }
    out += "],\"reportOrder\":[";
    for (std::size_t i = 0; i < reportOrder.size(); ++i) {
        out += (i > 0 ? "," : "") + std::to_string(static_cast<int>(reportOrder[i]));
    }
    out += "],\"cells\":[";
    for (int i = 0; i < cellCount; ++i) {
        out += i > 0 ? ",{" : "{";
        appendName(out, "key", cellKeys[static_cast<std::size_t>(i)]);
        out += ",";
        appendName(out, "address", cellAddress(i));
        out += ",\"rect\":";
        appendRect(out, cellRect(i));
        out += "}";
    }
    out += "],\"endings\":[";
    for (const Ending& e : endings) {
        out += e.end == RunEnd::stop ? "{" : ",{";
        appendName(out, "word", e.word);
        out += ",";
        appendName(out, "sentence", e.sentence);
        out += std::string(",\"showsMessage\":") + (e.showsMessage ? "true" : "false") + "}";
    }
    out += "],\"messages\":{";
    appendName(out, "divisionByZero", divisionByZeroMessage);
    out += ",";
    appendName(out, "infiniteIteration", infiniteIterationMessage);
    out += ",";
    appendName(out, "outOfRange", outOfRangeMessage);
    out += ",";
    appendName(out, "refusedVersion", refusedVersionMessage);
    // The page reads no more of a chosen file than the reader holds, and one byte over it.
    out += "},\"traceRunLimit\":" + std::to_string(traceRunLimit);
    out += ",\"programFileCapacity\":" + std::to_string(programFileCapacity) +
           ",\"diagram\":{\"clientSize\":[" + std::to_string(clientSize.width) + "," +
           std::to_string(clientSize.height) + "],\"runButton\":";
    appendRect(out, runButtonRect);
    out += ",\"stepButton\":";
    appendRect(out, stepButtonRect);
    out += ",\"colours\":{\"unit\":";
    appendColour(out, unitColour);
    out += ",\"crashed\":";
    appendColour(out, crashedColour);
    out += ",\"outline\":";
    appendColour(out, outlineColour);
    out += ",\"unitText\":";
    appendColour(out, unitTextColour);
    out += ",\"pathGap\":";
    appendColour(out, pathGapColour);
    out += ",\"traceChangeOnLight\":";
    appendColour(out, traceChangeOnLight);
    out += ",\"traceChangeOnDark\":";
    appendColour(out, traceChangeOnDark);
    out += "},\"paths\":{";
    constexpr std::array<PathKind, 3> paths{PathKind::data, PathKind::address, PathKind::control};
    for (std::size_t p = 0; p < paths.size(); ++p) {
        out += p > 0 ? "," : "";
        appendJsonString(out, std::array{"data", "address", "control"}[p]);
        out += ":{";
        appendName(out, "name", pathName(paths[p]));
        for (const auto& [look, key] :
             {std::pair{PathLook::described, "described"}, std::pair{PathLook::safe, "safe"}}) {
            const PathStyle style = pathStyle(paths[p], look);
            out += ",\"" + std::string(key) + "\":{\"colour\":";
            appendColour(out, style.colour);
            out += ",\"dash\":" + std::to_string(style.dash) +
                   ",\"gap\":" + std::to_string(style.gap) + "}";
        }
        out += "}";
    }
    out += "},\"items\":[";
    for (std::size_t i = 0; i < diagramItems.size(); ++i) {
        const DiagramItem& it = diagramItems[i];
        out += i > 0 ? ",{" : "{";
        appendName(out, "kind", kinds[static_cast<std::size_t>(it.kind)]);
        out += ",";
        appendName(out, "name", it.name);
        out += ",\"rect\":";
        appendRect(out, it.rect);
        out += ",";
        appendName(out, "text", it.text);
        out += ",";
        appendName(out, "path",
                   std::array{"data", "address", "control"}[static_cast<std::size_t>(it.path)]);
        out += ",\"reg\":" + std::to_string(static_cast<int>(it.reg)) + "}";
    }
    // The machine code reference: each row's pattern and meaning, in the reference's order.
    out += "]},\"reference\":[";
    for (std::size_t i = 0; i < referenceOrder.size(); ++i) {
        const Instruction& instruction = *findInstruction(referenceOrder[i]);
        out += i > 0 ? ",{" : "{";
        appendName(out, "pattern", std::string(instruction.code) + std::string(addressPlaceholder));
        out += ",";
        appendName(out, "meaning", instruction.meaning);
        out += "}";
    }
    out += "],\"zoomSteps\":[";
    for (std::size_t i = 0; i < zoomSteps.size(); ++i) {
        out += (i > 0 ? "," : "") + std::to_string(zoomSteps[i]);
    }
    return out + "]}";
}

// The recorder of the run going on, shown to the page while the run lasts.
class Recording {
public:
    Recording(Session& s, const TraceRecorder& recorder) : s_(s) { s_.recording = &recorder; }
    ~Recording() { s_.recording = nullptr; }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

private:
    Session& s_;
};

// One run, recorded for the trace, its cell changes noted as the window notes them: a Step run
// with its front end, else Run straight through. The oldest runs go first, as the window's table
// lets them go, so that the page's table and its exports hold the same runs.
int runSession(Session& s, PageFrontEnd* stepping) {
    s.changed = {};
    if (s.runs.size() >= traceRunLimit) {
        s.runs.erase(s.runs.begin(), s.runs.end() - static_cast<std::ptrdiff_t>(traceRunLimit - 1));
    }
    const MachineState::Subscription watch =
        s.state.onCellChanged([&s](int cell) { s.changed[static_cast<std::size_t>(cell)] = true; });
    TraceRecorder recorder(s.state);
    const Recording recording(s, recorder);
    s.result =
        stepping != nullptr ? run(s.state, *stepping, &recorder) : runStraight(s.state, &recorder);
    recorder.finish(s.result);
    s.runs.push_back(recorder.take());
    return static_cast<int>(s.result.end);
}

// The practice's JSON for the page. Machine texts go as JSON strings of their bytes read as
// Latin-1, which the page's latin1() gives too.
void appendText(std::string& out, std::string_view key, std::string_view bytes) {
    appendJsonString(out, key);
    out += ":";
    appendJsonString(out, latin1ToUtf8(bytes));
}

void appendOutcome(std::string& out, const Outcome& o) {
    out += "{";
    appendText(out, "accu1", o.accu1);
    out += ",";
    appendText(out, "pc", o.pc);
    out += ",\"cell\":" + std::to_string(o.cell) + ",";
    appendText(out, "cellText", o.cellText);
    out += ",";
    appendText(out, "ending", o.ending);
    out += "}";
}

// The rules, the fields and the bundled sets.
std::string practiceTablesJson() {
    std::string out = "{\"rules\":[";
    for (const WrongRuleInfo& info : wrongRules) {
        out += info.rule == WrongRule::loadImmediate ? "{" : ",{";
        appendName(out, "id", info.id);
        out += ",";
        appendName(out, "belief", info.belief);
        out += ",";
        appendName(out, "truth", info.truth);
        out += "}";
    }
    out += "],\"fields\":[";
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonString(out, fieldNames[i]);
    }
    out += "],\"sets\":[";
    for (std::size_t i = 0; i < practiceSets.size(); ++i) {
        out += i > 0 ? ",{" : "{";
        appendName(out, "file", practiceSets[i].file);
        out += ",";
        appendName(out, "title", practiceSets[i].title);
        out += "}";
    }
    return out + "]}";
}

// The steps with the machine before each and its true outcome, and how the run ends.
std::string practiceStepsJson(const Practice& practice) {
    std::string out = "{";
    appendName(out, "end", endName(practice.end()));
    out += ",";
    appendText(out, "message", practice.message());
    out += ",\"steps\":[";
    for (const PracticeStep& step : practice.steps()) {
        out += step.number == 1 ? "{" : ",{";
        out += "\"number\":" + std::to_string(step.number) +
               ",\"cell\":" + std::to_string(step.cell) + ",\"registers\":[";
        for (std::size_t r = 0; r < step.registers.size(); ++r) {
            out += r > 0 ? "," : "";
            appendJsonString(out, latin1ToUtf8(step.registers[r]));
        }
        out += "],\"cells\":[";
        for (std::size_t c = 0; c < step.cells.size(); ++c) {
            out += c > 0 ? "," : "";
            appendJsonString(out, latin1ToUtf8(step.cells[c]));
        }
        out += "],";
        appendText(out, "instruction", step.instruction);
        out += ",";
        appendText(out, "name", step.name);
        out += ",";
        appendText(out, "address", step.address);
        out += ",\"truth\":";
        appendOutcome(out, step.truth);
        out += "}";
    }
    return out + "]}";
}

// A step's mark, then the rules named so far with their counter-examples, and the score.
std::string practiceMarkJson(const Practice& practice, const StepMark& mark) {
    std::string out = "{\"right\":[";
    for (std::size_t f = 0; f < mark.right.size(); ++f) {
        out += std::string(f > 0 ? "," : "") + (mark.right[f] ? "true" : "false");
    }
    out += "],\"explainedBy\":[";
    for (std::size_t i = 0; i < mark.explainedBy.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonString(out, rule(mark.explainedBy[i]).id);
    }
    out += "],\"named\":[";
    const std::vector<NamedRule> named = practice.namedRules();
    for (std::size_t i = 0; i < named.size(); ++i) {
        out += i > 0 ? ",{" : "{";
        appendName(out, "id", rule(named[i].rule).id);
        out += ",\"steps\":[";
        for (std::size_t j = 0; j < named[i].steps.size(); ++j) {
            out += (j > 0 ? "," : "") + std::to_string(practice.steps()[named[i].steps[j]].number);
        }
        out += "],\"namedAt\":" + std::to_string(practice.steps()[named[i].namedAt].number) +
               ",\"counterExample\":";
        if (const std::optional<CounterExample>& c = named[i].counterExample) {
            out +=
                "{\"step\":" + std::to_string(practice.steps()[c->step].number) + ",\"underRule\":";
            appendOutcome(out, c->underRule);
            out += "}";
        } else {
            out += "null";
        }
        out += "}";
    }
    const Score score = practice.score();
    out += "],\"score\":{\"fieldsRight\":" + std::to_string(score.fieldsRight) +
           ",\"fields\":" + std::to_string(score.fields) +
           ",\"stepsRight\":" + std::to_string(score.stepsRight) +
           ",\"steps\":" + std::to_string(score.steps) + "}}";
    return out;
}

std::optional<std::uint8_t> wordOrNone(int value) {
    return value >= 0 && value <= 255
               ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(value))
               : std::nullopt;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Session* kx_new() {
    return std::make_unique<Session>().release();
}
EMSCRIPTEN_KEEPALIVE void kx_delete(Session* s) {
    std::unique_ptr<Session> owned(s);
}

EMSCRIPTEN_KEEPALIVE const char* kx_out_data(Session* s) {
    return s->out.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t kx_out_size(Session* s) {
    return s->out.size();
}

// The machine.
EMSCRIPTEN_KEEPALIVE void kx_cell(Session* s, int cell) {
    s->out = s->state.cell(cell);
}
EMSCRIPTEN_KEEPALIVE void kx_set_cell(Session* s, int cell, const char* data, std::size_t size) {
    s->state.setCell(cell, bytes(data, size));
}
EMSCRIPTEN_KEEPALIVE void kx_reg(Session* s, int r) {
    s->out = s->state.reg(reg(r));
}
EMSCRIPTEN_KEEPALIVE void kx_set_reg(Session* s, int r, const char* data, std::size_t size) {
    s->state.setReg(reg(r), bytes(data, size));
}
EMSCRIPTEN_KEEPALIVE void kx_check_cells(Session* s) {
    checkCells(s->state);
}

// The file format: 0 and the program's cells kept for kx_program_cell, or 1 and the refusal's
// text in the output.
EMSCRIPTEN_KEEPALIVE int kx_read_program(Session* s, const char* data, std::size_t size) {
    try {
        s->program = programCells(bytes(data, size));
        return 0;
    } catch (const ProgramError& e) {
        s->out = e.what();
        return 1;
    }
}
EMSCRIPTEN_KEEPALIVE void kx_program_cell(Session* s, int cell) {
    s->out = s->program.at(static_cast<std::size_t>(cell));
}
// The bytes of a program file holding the machine's cells.
EMSCRIPTEN_KEEPALIVE void kx_program_bytes(Session* s) {
    ProgramImage ms;
    updatems(ms, s->state);
    s->out = ms.bytes();
}

// The cycle. Returns the RunEnd; the rest of the result through kx_result_*.
EMSCRIPTEN_KEEPALIVE int kx_run(Session* s) {
    return runSession(*s, nullptr);
}
// Step mode: each step message awaits Module.showstep; call it through ccall's async.
EMSCRIPTEN_KEEPALIVE int kx_step_run(Session* s) {
    PageFrontEnd frontEnd;
    return runSession(*s, &frontEnd);
}
EMSCRIPTEN_KEEPALIVE void kx_result_message(Session* s) {
    s->out = s->result.message;
}
EMSCRIPTEN_KEEPALIVE int kx_result_instructions(Session* s) {
    return s->result.instructions;
}
EMSCRIPTEN_KEEPALIVE int kx_result_jumps(Session* s) {
    return s->result.jumps;
}
EMSCRIPTEN_KEEPALIVE int kx_result_changed(Session* s, int cell) {
    return s->changed.at(static_cast<std::size_t>(cell)) ? 1 : 0;
}

// The trace of the runs since the last clear, as UTF-8 in a TraceFormat.
EMSCRIPTEN_KEEPALIVE void kx_trace_write(Session* s, int format) {
    s->out = writeTrace(s->runs, static_cast<TraceFormat>(format));
}
EMSCRIPTEN_KEEPALIVE void kx_trace_clear(Session* s) {
    s->runs.clear();
}
EMSCRIPTEN_KEEPALIVE int kx_trace_runs(Session* s) {
    return static_cast<int>(s->runs.size());
}
// The run going on, its rows so far (a Step run's table grows at each message), else the last
// run recorded, as JSON: the one run the page's table has still to show.
EMSCRIPTEN_KEEPALIVE void kx_trace_latest(Session* s) {
    if (s->recording != nullptr) {
        s->out = writeTrace(std::span(&s->recording->current(), 1), TraceFormat::json);
    } else {
        s->out = writeTrace(std::span(s->runs).last(s->runs.empty() ? 0 : 1), TraceFormat::json);
    }
}
// A register's text as the trace keeps it, to compare a run's first row with.
EMSCRIPTEN_KEEPALIVE void kx_trace_text(Session* s, const char* data, std::size_t size) {
    s->out = traceText(bytes(data, size));
}

// The tooltip of a field (a WordField) showing the given text, in machine bytes.
EMSCRIPTEN_KEEPALIVE void kx_word_tip(Session* s, const char* data, std::size_t size, int field) {
    s->out = wordTip(bytes(data, size), static_cast<WordField>(field));
}

// A text as a trace row shows it ("(empty)" for none), and a cell's change as its row shows it.
EMSCRIPTEN_KEEPALIVE void kx_shown_text(Session* s, const char* data, std::size_t size) {
    s->out = shownText(bytes(data, size));
}
// A text as the Decimal table shows it: "00000101 (5)".
EMSCRIPTEN_KEEPALIVE void kx_with_value(Session* s, const char* data, std::size_t size) {
    s->out = withValue(bytes(data, size));
}
EMSCRIPTEN_KEEPALIVE void kx_changed_text(Session* s, int cell, const char* oldData,
                                          std::size_t oldSize, const char* newData,
                                          std::size_t newSize) {
    s->out = changedCellText(cell, bytes(oldData, oldSize), bytes(newData, newSize));
}

// The error report's text of a message, in UTF-8 or machine bytes.
EMSCRIPTEN_KEEPALIVE void kx_error_report_text(Session* s, const char* data, std::size_t size) {
    s->out = errorReportText(bytes(data, size));
}

// The application's title, the names, endings, messages and the diagram, as JSON.
EMSCRIPTEN_KEEPALIVE void kx_tables(Session* s) {
    s->out = tablesJson();
}

// The practice, on a copy of the machine's cells: the machine itself is left as it is.
EMSCRIPTEN_KEEPALIVE void kx_practice_tables(Session* s) {
    s->out = practiceTablesJson();
}
// Begins a practice and gives its steps as JSON.
EMSCRIPTEN_KEEPALIVE void kx_practice_new(Session* s) {
    ProgramCells cells;
    for (int i = 0; i < cellCount; ++i) {
        cells[static_cast<std::size_t>(i)] = s->state.cell(i);
    }
    s->practice.emplace(cells);
    s->out = practiceStepsJson(*s->practice);
}
// A word as a learner types it: its value, or -1 for no word.
EMSCRIPTEN_KEEPALIVE int kx_read_word(Session*, const char* data, std::size_t size) {
    const std::optional<std::uint8_t> word = readWord(bytes(data, size));
    return word ? *word : -1;
}
// Marks the prediction for step index (from 0); -1 leaves a field empty. The mark as JSON.
EMSCRIPTEN_KEEPALIVE void kx_practice_mark(Session* s, int step, int accu1, int pc, int cell,
                                           int cellText) {
    Prediction p{wordOrNone(accu1), wordOrNone(pc),
                 cell >= 0 ? std::optional<int>(cell) : std::nullopt, wordOrNone(cellText)};
    const StepMark& mark = s->practice->mark(static_cast<std::size_t>(step), p);
    s->out = practiceMarkJson(*s->practice, mark);
}
// Export: the answers file of the marked steps.
EMSCRIPTEN_KEEPALIVE void kx_practice_answers(Session* s) {
    s->out = writeAnswers(answersOf(*s->practice));
}
// The summary for the learner, and the report kestrix-check practice --json prints, in UTF-8.
EMSCRIPTEN_KEEPALIVE void kx_practice_summary(Session* s) {
    s->out = s->practice->summary();
}
EMSCRIPTEN_KEEPALIVE void kx_practice_report(Session* s, const char* data, std::size_t size) {
    s->out = practiceJson(*s->practice, bytes(data, size));
}

// The page's practice panel: the steps each named rule explains, in words ("steps 2 and 4"), as a
// JSON array in the order of the mark's named rules.
EMSCRIPTEN_KEEPALIVE void kx_practice_named_steps(Session* s) {
    s->out = "[";
    for (const NamedRule& named : s->practice->namedRules()) {
        s->out += s->out.size() > 1 ? "," : "";
        appendJsonString(s->out, s->practice->stepsText(named));
    }
    s->out += "]";
}

} // extern "C"
