#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// A register or cell value. Normally eight '0'/'1' characters, most significant bit first, but
// texts of any length and content are kept exactly as given: the machine never normalises.
using WordText = std::string;

enum class Register { mar, pc, cir, cu, mwb, mrb, accu1, accu2 };
inline constexpr int registerCount = 8;
inline constexpr int cellCount = 8;
inline constexpr std::size_t wordLength = 8; // characters of a word in normal form

inline constexpr std::string_view outOfRangeMessage = "Memory address out of range!";

// The whole machine: eight registers and eight memory cells. One instance lives as long as the
// application; everything else works on it by reference.
class MachineState {
public:
    using CellListener = std::function<void(int cell)>;

    // Removes its listener when destroyed. The state must outlive it.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

    private:
        friend class MachineState;
        Subscription(MachineState* state, int id) : state_(state), id_(id) {}
        MachineState* state_ = nullptr;
        int id_ = 0;
    };

    MachineState();
    MachineState(const MachineState&) = delete;
    MachineState& operator=(const MachineState&) = delete;

    std::string_view reg(Register r) const { return registers_[static_cast<std::size_t>(r)]; }
    void setReg(Register r, std::string_view text) {
        WordText& reg = registers_[static_cast<std::size_t>(r)];
        // Nearly every write replaces an eight-character word by another: copy it in place rather
        // than through the general string assignment, which the cycle does many times per step.
        if (reg.size() == wordLength && text.size() == wordLength) {
            std::copy_n(text.data(), wordLength, reg.data());
        } else {
            reg.assign(text);
        }
    }

    std::string_view cell(int i) const { return cells_.at(static_cast<std::size_t>(i)); }
    // Replaces the text of cell i and then tells every listener, unless the cell already holds
    // exactly this text, in which case nothing happens at all.
    void setCell(int i, std::string_view text);

    [[nodiscard]] Subscription onCellChanged(CellListener listener);

private:
    void removeListener(int id);

    std::array<WordText, registerCount> registers_;
    std::array<WordText, cellCount> cells_;
    std::vector<std::pair<int, CellListener>> listeners_;
    int nextListenerId_ = 1;
};

// Conversions between word texts and numbers. They saturate and read fixed positions from the
// left: only '1' counts, missing positions count 0, characters past the word are ignored.
WordText bintostr8(std::int32_t n);
int str8tobin(std::string_view text);
int str4tobin(std::string_view text);

// The text of the cell that MAR names, or nothing when MAR's whole text is none of the eight
// addresses "00000000" to "00000111" (the caller reports outOfRangeMessage).
std::optional<std::string_view> fetch(const MachineState& state);

// Writes value into the cell that the 4-character address names. Returns false, writing nothing,
// when the address is none of "0000" to "0111".
[[nodiscard]] bool store(MachineState& state, std::string_view value, std::string_view address);

} // namespace kestrix
