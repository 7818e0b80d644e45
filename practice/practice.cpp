#include "practice.h"

namespace kestrix {

bool StepMark::allRight() const {
    return fieldsRight() == static_cast<int>(right.size());
}

int StepMark::fieldsRight() const {
    int count = 0;
    for (const bool r : right) {
        count += r ? 1 : 0;
    }
    return count;
}

Practice::Practice(const ProgramCells&) {}

const Outcome& Practice::underRule(std::size_t i, WrongRule wrong) const {
    return underRules_.at(i)[static_cast<std::size_t>(wrong)];
}

const StepMark& Practice::mark(std::size_t i, const Prediction& prediction) {
    marks_.at(i) = StepMark{i, prediction, {}, {}};
    return *marks_[i];
}

const StepMark* Practice::markOf(std::size_t i) const {
    return marks_.at(i) ? &*marks_[i] : nullptr;
}

std::vector<const StepMark*> Practice::marks() const {
    return {};
}

std::vector<NamedRule> Practice::namedRules() const {
    return {};
}

Score Practice::score() const {
    return {};
}

std::string Practice::summary() const {
    return {};
}

std::string_view Practice::keep(std::string_view text) {
    return texts_.emplace_back(text);
}

} // namespace kestrix
