// The practice on any program and any answers file, never a crash or a hang: the bytes before
// the first NUL are the program's cells, a line each; those after it the answers. What the reader
// takes, the writer writes back the same; every mark, name and score holds to its rules.
#include "practice/answers.h"
#include "practice/practice.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace kestrix;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    std::string_view program = bytes.substr(0, nul);
    const std::string_view answersFile =
        nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);
    ProgramCells cells;
    for (std::string& cell : cells) {
        const std::size_t end = program.find('\n');
        cell = program.substr(0, end);
        program.remove_prefix(end == std::string_view::npos ? program.size() : end + 1);
    }

    Practice practice(cells);
    std::vector<Answer> answers;
    try {
        answers = readAnswers(answersFile);
    } catch (const AnswersError&) {
        return 0;
    }
    require(readAnswers(writeAnswers(answers)) == answers);
    try {
        markAnswers(practice, answers);
    } catch (const AnswersError&) {
        require(practice.marks().empty());
        return 0;
    }
    const Score score = practice.score();
    require(score.steps == static_cast<int>(answers.size()));
    require(score.fields == 4 * score.steps);
    int wrongFields = 0;
    for (const StepMark* mark : practice.marks()) {
        wrongFields += 4 - mark->fieldsRight();
        require(!mark->allRight() || mark->explainedBy.empty());
    }
    require(score.fields - score.fieldsRight == wrongFields);
    for (const NamedRule& named : practice.namedRules()) {
        require(named.steps.size() >= 2 && named.namedAt == named.steps[1]);
        for (const std::size_t step : named.steps) {
            const StepMark* mark = practice.markOf(step);
            require(mark != nullptr && !mark->allRight());
            require(std::find(mark->explainedBy.begin(), mark->explainedBy.end(), named.rule) !=
                    mark->explainedBy.end());
        }
        if (named.counterExample) {
            require(named.counterExample->step > named.namedAt);
        }
    }
    const std::vector<Answer> exported = answersOf(practice);
    require(exported.size() == answers.size());
    practiceJson(practice, "p");
    practiceText(practice);
    practice.summary();
    return 0;
}
