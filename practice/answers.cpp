/*
 * Reads a learner's predictions from comma-separated rows, has a Practice mark them and reports
 * the result as JSON or as text. readAnswers turns bytes into Answers and markAnswers hands them
 * to the practice; the two reports read the marks, rules and score found there, so marking comes
 * first. answersOf and writeAnswers go the other way, from marks back to rows. Throughout, a
 * prediction without a value means that the learner expects no change, or no store for the cell.
 * Step numbers count from 1, while practice.steps() is indexed from 0.
 */
#include "answers.h"

#include "cpu/wordtext.h"
#include "trace/textout.h"

#include <algorithm>
#include <set>

namespace kestrix {

namespace {

// A field's text for a message: the first few characters, made safe for a terminal.
std::string quoted(std::string_view field) {
    constexpr std::size_t shown = 20;
    std::string out = "\"" + terminalText(field.substr(0, shown));
    // Judged by the uncut field: 20 bytes are quoted whole, 21 end in three dots.
    return out + (field.size() > shown ? "...\"" : "\"");
}

// Takes digits alone: a sign, a space or an empty text gives no value. The digit limit also keeps
// the sum from overflowing, as six digits reach 999999 at most. Leading zeros count towards it, so
// with a limit of 3 "007" is 7 and "0007" is refused.
std::optional<int> decimal(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Cuts at each comma, with no quoting, so n commas give n + 1 fields: "2,,,," is a 2 and four
// empty fields. The fields are views into the line and must not outlive its bytes.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(',', from);
        // A count of npos takes the rest of the line, which is the last field.
        fields.push_back(line.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos) {
            return fields;
        }
        from = comma + 1;
    }
}

constexpr std::string_view wordHint = "(eight 0s and 1s, or a number from 0 to 255)";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// More than any run has: 257 jumps of at most eight instructions each.
constexpr std::size_t stepDigits = 6;

// A missing word adds nothing, which leaves its field empty between the commas.
void appendWord(std::string& out, const std::optional<std::uint8_t>& word) {
    if (word) {
        Word w;
        w.setNormal(*word);
        out += w.text();
    }
}

} // namespace

// The binary form is tried first. The two forms cannot be confused, since a decimal has at most
// three digits: "11" is eleven, not three. "256" passes the digit limit and is stopped by the
// range check.
std::optional<std::uint8_t> readWord(std::string_view text) {
    if (isNormalWord(text)) {
        return static_cast<std::uint8_t>(str8tobin(text));
    }
    const std::optional<int> value = decimal(text, 3);
    if (value && *value <= 255) {
        return static_cast<std::uint8_t>(*value);
    }
    return std::nullopt;
}

// Cuts one line after another off the front of the bytes and returns the answers in file order.
// The first bad row throws, so the caller gets either the whole file or nothing.
std::vector<Answer> readAnswers(std::string_view bytes) {
    if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark) {
        bytes.remove_prefix(byteOrderMark.size()); // as a spreadsheet may save it
    }
    std::vector<Answer> answers;
    std::set<int> given;
    int number = 0;
    bool headed = false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // The last line may lack its LF. Adding 1 to npos would give 0, and the loop would then
        // never end.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // Blank lines and the heading count too, so that a message names the line an editor shows.
        ++number;
        // Done before the heading is compared, which would otherwise fail in a file with CR LF
        // breaks.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string at = "line " + std::to_string(number) + ": ";
        // This stands before the test for blank lines: a blank line above the heading is refused,
        // one below it is skipped.
        if (!headed) {
            if (line != answersHeading) {
                throw AnswersError(at + "the heading row must be " + std::string(answersHeading));
            }
            headed = true;
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string_view> fields = split(line);
        // One more than the predicted fields, for the step in front. The fixed indexes below rely
        // on this count.
        if (fields.size() != fieldNames.size() + 1) {
            throw AnswersError(at + std::to_string(fieldNames.size() + 1) + " fields expected (" +
                               std::string(answersHeading) + "), found " +
                               std::to_string(fields.size()));
        }
        Answer answer;
        const std::optional<int> step = decimal(fields[0], stepDigits);
        if (!step || *step < 1) {
            throw AnswersError(at + "step " + quoted(fields[0]) +
                               " is no step number (1, 2, 3 ...)");
        }
        answer.step = *step;
        // Keeps an empty field, which predicts no change, apart from an unreadable one, which
        // throws.
        const auto word = [&](std::string_view field, Field which) {
            std::optional<std::uint8_t> value;
            if (!field.empty()) {
                value = readWord(field);
                if (!value) {
                    throw AnswersError(at + std::string(fieldName(which)) + " " + quoted(field) +
                                       " is no word " + std::string(wordHint));
                }
            }
            return value;
        };
        answer.prediction.accu1 = word(fields[1], Field::accu1);
        answer.prediction.pc = word(fields[2], Field::pc);
        if (!fields[3].empty()) {
            // One digit at most, so "07" is refused as well; 8 and 9 fall to the comparison with
            // cellCount.
            const std::optional<int> cell = decimal(fields[3], 1);
            if (!cell || *cell >= cellCount) {
                throw AnswersError(at + "cell " + quoted(fields[3]) + " is no cell (0 to 7)");
            }
            answer.prediction.cell = *cell;
        }
        answer.prediction.cellText = word(fields[4], Field::cellText);
        // The reverse is allowed: a cell without a text predicts a store that leaves that cell's
        // text as it was.
        if (answer.prediction.cellText && !answer.prediction.cell) {
            throw AnswersError(at + "cell_text needs the cell it goes into");
        }
        // insert reports false for a number already in the set, so repeats are found even when
        // other rows lie between them.
        if (!given.insert(answer.step).second) {
            throw AnswersError(at + "step " + std::to_string(answer.step) + " is given twice");
        }
        answers.push_back(answer);
    }
    // Reached without a heading when there were no lines at all, as any other first line has
    // thrown above.
    if (!headed) {
        throw AnswersError("line 1: the heading row must be " + std::string(answersHeading));
    }
    return answers;
}

// Writes the commas for missing values too, so that each row keeps the five fields readAnswers
// expects: step 2 with nothing predicted becomes "2,,,,".
std::string writeAnswers(std::span<const Answer> answers) {
    std::string out(answersHeading);
    out += '\n';
    for (const Answer& answer : answers) {
        const Prediction& p = answer.prediction;
        out += std::to_string(answer.step) + ',';
        appendWord(out, p.accu1);
        out += ',';
        appendWord(out, p.pc);
        out += ',';
        if (p.cell) {
            out += std::to_string(*p.cell);
        }
        out += ',';
        appendWord(out, p.cellText);
        out += '\n';
    }
    return out;
}

std::vector<Answer> answersOf(const Practice& practice) {
    std::vector<Answer> answers;
    for (const StepMark* mark : practice.marks()) {
        // mark->step is an index into steps(); the file takes the step's own number.
        answers.push_back({practice.steps()[mark->step].number, mark->prediction});
    }
    return answers;
}

// Checks all the step numbers before marking the first, so that one number out of range leaves the
// practice as it was.
void markAnswers(Practice& practice, std::span<const Answer> answers) {
    const std::size_t count = practice.steps().size();
    for (const Answer& answer : answers) {
        if (answer.step < 1 || static_cast<std::size_t>(answer.step) > count) {
            std::string why = "step " + std::to_string(answer.step) +
                              " is not in the practice, which has " + std::to_string(count) +
                              (count == 1 ? " step" : " steps");
            // When the program itself broke off, the message adds why there are no further steps.
            if (practice.end() == RunEnd::crash || practice.end() == RunEnd::divisionError) {
                why += ": then the run ends (" + std::string(endName(practice.end())) + ")";
            }
            throw AnswersError(why);
        }
    }
    for (const Answer& answer : answers) {
        // The loop above has ruled out numbers below 1, so the subtraction cannot wrap round in
        // the cast.
        practice.mark(static_cast<std::size_t>(answer.step - 1), answer.prediction);
    }
}

namespace {

// Lists the fields whose mark equals the flag. Called once with true and once with false, it puts
// each predicted field in exactly one of the two lists.
void appendFieldList(std::string& out, const StepMark& mark, bool right) {
    out += '[';
    bool first = true;
    for (const Field field : predictedFields) {
        if (mark.right[static_cast<std::size_t>(field)] == right) {
            out += first ? "" : ", ";
            appendJsonString(out, fieldName(field));
            first = false;
        }
    }
    out += ']';
}

// The conversion to UTF-8 comes before terminalText, which is given UTF-8 here, not the Latin-1
// bytes of a cell.
std::string shown(std::string_view text) {
    return terminalText(latin1ToUtf8(shownText(text)));
}

// A negative cell stands for an instruction that stores nothing, or for a prediction of no store.
std::string cellShown(int cell) {
    return cell < 0 ? "no store" : std::to_string(cell);
}

} // namespace

// Puts the JSON together by hand: names and ids go through appendJsonString for their quoting, and
// a comma is written before each entry but the first, so none trails.
std::string practiceJson(const Practice& practice, std::string_view program) {
    std::string out = "{\n  \"program\": ";
    appendJsonString(out, program);
    out += ",\n  \"steps\": [";
    const std::vector<const StepMark*> marks = practice.marks();
    for (std::size_t k = 0; k < marks.size(); ++k) {
        out += k > 0 ? ",\n    " : "\n    ";
        out += "{\"step\": " + std::to_string(practice.steps()[marks[k]->step].number) +
               ", \"right\": ";
        appendFieldList(out, *marks[k], true);
        out += ", \"wrong\": ";
        appendFieldList(out, *marks[k], false);
        out += "}";
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket gets a line of its own.
    out += marks.empty() ? "]" : "\n  ]";
    out += ",\n  \"rules\": [";
    const std::vector<NamedRule> named = practice.namedRules();
    for (std::size_t k = 0; k < named.size(); ++k) {
        out += k > 0 ? ",\n    " : "\n    ";
        out += "{\"id\": ";
        appendJsonString(out, rule(named[k].rule).id);
        out += ", \"steps\": [";
        for (std::size_t j = 0; j < named[k].steps.size(); ++j) {
            // A named rule holds indexes of steps, which are turned into step numbers here, as in
            // the list above.
            out += (j > 0 ? ", " : "") + std::to_string(practice.steps()[named[k].steps[j]].number);
        }
        out += "]}";
    }
    out += named.empty() ? "]" : "\n  ]";
    const Score s = practice.score();
    out += ",\n  \"score\": {\"fields_right\": " + std::to_string(s.fieldsRight) +
           ", \"fields\": " + std::to_string(s.fields) +
           ", \"steps_right\": " + std::to_string(s.stepsRight) +
           ", \"steps\": " + std::to_string(s.steps) + "}\n}\n";
    return out;
}

// Writes a line for each marked step, then the rules that explain the mistakes, how the run ended
// and the score. A wrong step lists just its wrong fields, each as the prediction, "not" and the
// true value.
std::string practiceText(const Practice& practice) {
    std::string out;
    for (const StepMark* mark : practice.marks()) {
        const PracticeStep& step = practice.steps()[mark->step];
        out += "Step " + std::to_string(step.number) + ", " + std::string(step.name) + " " +
               shown(step.address) + ": ";
        if (mark->allRight()) {
            out += "right\n";
            continue;
        }
        // The wrong fields with what was predicted and what is so.
        const Prediction& p = mark->prediction;
        // Without a prediction, shows the value from before the instruction, as that is what
        // "unchanged" claimed.
        const auto wordOr = [](const std::optional<std::uint8_t>& word, std::string_view before) {
            if (!word) {
                return shown(before) + " (unchanged)";
            }
            Word w;
            w.setNormal(*word);
            return std::string(w.text());
        };
        std::string wrong;
        const auto add = [&wrong](Field field, const std::string& predicted,
                                  const std::string& actual) {
            wrong += (wrong.empty() ? "" : "; ") + std::string(fieldName(field)) + " " + predicted +
                     ", not " + actual;
        };
        const auto regBefore = [&step](Register r) {
            return step.registers[static_cast<std::size_t>(r)];
        };
        if (!mark->right[static_cast<std::size_t>(Field::accu1)]) {
            add(Field::accu1, wordOr(p.accu1, regBefore(Register::accu1)), shown(step.truth.accu1));
        }
        if (!mark->right[static_cast<std::size_t>(Field::pc)]) {
            add(Field::pc, wordOr(p.pc, regBefore(Register::pc)), shown(step.truth.pc));
        }
        if (!mark->right[static_cast<std::size_t>(Field::cell)]) {
            add(Field::cell, cellShown(p.cell.value_or(-1)), cellShown(step.truth.cell));
        }
        if (!mark->right[static_cast<std::size_t>(Field::cellText)]) {
            // The text before is that of the cell the learner named, which may differ from the
            // cell the instruction stored into.
            const std::string predicted =
                !p.cell ? std::string("no store")
                        : wordOr(p.cellText, step.cells[static_cast<std::size_t>(*p.cell)]);
            add(Field::cellText, predicted,
                step.truth.cell < 0 ? std::string("no store") : shown(step.truth.cellText));
        }
        out += "wrong: " + wrong + "\n";
    }
    for (const NamedRule& named : practice.namedRules()) {
        const WrongRuleInfo& info = rule(named.rule);
        out += "Rule " + std::string(info.id) + " explains " + practice.stepsText(named) +
               ".\n  You seem to think: " + std::string(info.belief) +
               "\n  In fact: " + std::string(info.truth) + "\n";
    }
    const std::string ended = practice.endText();
    // An empty end text adds no line, not even a blank one.
    out += ended.empty() ? "" : terminalText(latin1ToUtf8(ended)) + "\n";
    const Score s = practice.score();
    out += "Fields right: " + std::to_string(s.fieldsRight) + " of " + std::to_string(s.fields) +
           "\nInstructions right: " + std::to_string(s.stepsRight) + " of " +
           std::to_string(s.steps) + "\n";
    return out;
}

} // namespace kestrix
