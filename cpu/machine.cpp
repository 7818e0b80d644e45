#include "machine.h"

#include <algorithm>
#include <utility>

namespace kestrix {

namespace {

constexpr std::string_view zeroWord = "00000000";

// Index of the cell that an address text names: "0000" followed by digits for MAR's form, the
// digits alone for store's form. -1 when the text is not one of the eight addresses exactly.
int cellIndex(std::string_view address, std::size_t prefixZeros) {
    if (address.size() != prefixZeros + 4) {
        return -1;
    }
    for (std::size_t i = 0; i < prefixZeros + 1; ++i) {
        if (address[i] != '0') {
            return -1;
        }
    }
    int index = 0;
    for (std::size_t i = prefixZeros + 1; i < address.size(); ++i) {
        if (address[i] != '0' && address[i] != '1') {
            return -1;
        }
        index = index * 2 + (address[i] - '0');
    }
    return index;
}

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

MachineState::MachineState() {
    registers_.fill(WordText(zeroWord));
    cells_.fill(WordText(zeroWord));
}

void MachineState::setCell(int i, std::string_view text) {
    WordText& cell = cells_.at(i);
    if (cell == text) {
        return;
    }
    cell = text;
    // Listeners must not subscribe or unsubscribe from inside the notification.
    for (const auto& entry : listeners_) {
        entry.second(i);
    }
}

MachineState::Subscription MachineState::onCellChanged(CellListener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return Subscription(this, id);
}

void MachineState::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

WordText bintostr8(std::int32_t n) {
    WordText text(zeroWord);
    int weight = 128;
    for (std::size_t i = 0; i < 7; ++i, weight /= 2) {
        if (n >= weight) {
            text[i] = '1';
            n -= weight;
        }
    }
    if (n >= 1) {
        text[7] = '1';
    }
    return text;
}

int str8tobin(std::string_view text) {
    return weighted(text, 8);
}

int str4tobin(std::string_view text) {
    return weighted(text, 4);
}

std::optional<std::string_view> fetch(const MachineState& state) {
    const int index = cellIndex(state.reg(Register::mar), 4);
    if (index < 0) {
        return std::nullopt;
    }
    return state.cell(index);
}

bool store(MachineState& state, std::string_view value, std::string_view address) {
    const int index = cellIndex(address, 0);
    if (index < 0) {
        return false;
    }
    state.setCell(index, value);
    return true;
}

} // namespace kestrix
