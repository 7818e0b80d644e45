/*
 * Turns texts of '0' and '1' into numbers and cell indexes, and changes cells while telling
 * listeners about it. loadCells and store both write through setCell, which notifies in
 * subscription order and only when the text differs. onCellChanged returns a Subscription whose
 * destruction removes the listener, so a caller must keep it for as long as it wants the calls.
 */
#include "machine.h"

#include <algorithm>
#include <utility>

namespace kestrix {

namespace {

// Index of the cell that a 4-character address names; -1 when the text is not one of "0000" to
// "0111" exactly.
int cellIndex(std::string_view address) {
    if (address.size() != 4 || address[0] != '0') {
        return -1;
    }
    int index = 0;
    for (const char c : address.substr(1)) {
        if (c != '0' && c != '1') {
            return -1;
        }
        // The leading '0' is already checked, so three digits reach 7 at most: "0101" goes 1, 2,
        // 5.
        index = index * 2 + (c - '0');
    }
    return index;
}

// A missing position or a character other than '1' adds nothing, and weights count from the left:
// "11" over 8 positions gives 128 + 64 = 192.
int weighted(std::string_view text, std::size_t positions) {
    int value = 0;
    const std::size_t n = std::min(text.size(), positions);
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '1') {
            value += 1 << (positions - 1 - i);
        }
    }
    return value;
}

} // namespace

bool isNormalWord(std::string_view text) {
    return text.size() == wordLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

void Word::assign(std::string_view text) {
    value_ = static_cast<std::uint8_t>(weighted(text, wordLength));
    normal_ = isNormalWord(text);
    // A normal text leaves the old other_ in place, so other_ is meaningful only while normal_ is
    // false.
    if (!normal_) {
        other_.assign(text);
    }
}

void Word::assignOther(const Word& word) {
    other_ = word.other_;
}

// The source is left with a null state, so its destructor removes nothing and the listener stays
// subscribed under the new owner.
MachineState::Subscription::Subscription(Subscription&& other) noexcept
    : state_(std::exchange(other.state_, nullptr)), id_(other.id_) {}

MachineState::Subscription& MachineState::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        if (state_ != nullptr) {
            state_->removeListener(id_);
        }
        state_ = std::exchange(other.state_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

MachineState::Subscription::~Subscription() {
    if (state_ != nullptr) {
        state_->removeListener(id_);
    }
}

void MachineState::setCell(int i, std::string_view text) {
    Word& cell = cells_.at(static_cast<std::size_t>(i));
    if (cell.text() == text) {
        return;
    }
    // The cell is written before the notification, so a listener that reads it back sees the new
    // text.
    cell.assign(text);
    notify(i);
}

void MachineState::notify(int cell) const {
    // Listeners must not subscribe or unsubscribe from inside the notification.
    for (const auto& entry : listeners_) {
        entry.second(cell);
    }
}

MachineState::Subscription MachineState::onCellChanged(CellListener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return Subscription(this, id);
}

void MachineState::removeListener(int id) {
    // Listeners are found by id, not position, because erasing one shifts those after it.
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void loadCells(MachineState& state, const ProgramCells& program) {
    for (int i = 0; i < cellCount; ++i) {
        state.setCell(i, program[static_cast<std::size_t>(i)]);
    }
}

WordText bintostr8(std::int32_t n) {
    Word word;
    word.setNumber(n);
    return WordText(word.text());
}

int str8tobin(std::string_view text) {
    return weighted(text, 8);
}

int str4tobin(std::string_view text) {
    return weighted(text, 4);
}

std::optional<std::string_view> fetch(const MachineState& state) {
    const int index = fetchedCell(state);
    if (index < 0) {
        return std::nullopt;
    }
    return state.cell(index);
}

bool store(MachineState& state, std::string_view value, std::string_view address) {
    const int index = cellIndex(address);
    if (index < 0) {
        return false;
    }
    state.setCell(index, value);
    return true;
}

} // namespace kestrix
