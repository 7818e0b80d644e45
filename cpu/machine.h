#pragma once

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

namespace detail {

// The texts of the 256 words in normal form, back to back: word n starts at wordLength * n.
inline constexpr std::array<char, 256 * wordLength> normalTexts = [] {
    std::array<char, 256 * wordLength> texts{};
    for (std::size_t n = 0; n < 256; ++n) {
        for (std::size_t i = 0; i < wordLength; ++i) {
            texts[n * wordLength + i] = ((n >> (wordLength - 1 - i)) & 1) != 0 ? '1' : '0';
        }
    }
    return texts;
}();

} // namespace detail

// True for exactly eight characters '0' or '1', the texts that stand for a number.
bool isNormalWord(std::string_view text);

// bintostr8's number: n held to 0 to 255.
constexpr std::uint8_t saturated(std::int32_t n) {
    return static_cast<std::uint8_t>(n <= 0 ? 0 : n >= 255 ? 255 : n);
}

// The text of a register or cell, together with what the cycle asks of it, worked out once when
// it is written: whether it is in normal form, and its value as str8tobin reads it. A word in
// normal form is held as its value alone and shows its text from a shared table, so copying,
// comparing, converting and address checks of the common case never walk or build a string.
// Any other text is kept exactly, in a string of its own.
class Word {
public:
    Word() = default; // "00000000"
    explicit Word(std::string_view text) { assign(text); }

    // Valid until the word is next written (for a word in normal form, for ever).
    std::string_view text() const {
        return normal_ ? std::string_view(&detail::normalTexts[value_ * wordLength], wordLength)
                       : std::string_view(other_);
    }
    // str8tobin of the text.
    int value() const { return value_; }
    // Exactly eight characters, each '0' or '1'.
    bool isNormal() const { return normal_; }

    void assign(std::string_view text);
    void assign(const Word& word) {
        value_ = word.value_;
        normal_ = word.normal_;
        if (!normal_) {
            assignOther(word);
        }
    }
    // bintostr8(n).
    void setNumber(std::int32_t n) { setNormal(saturated(n)); }
    // The normal-form word of a value from 0 to 255.
    void setNormal(std::uint8_t value) {
        value_ = value;
        normal_ = true;
    }

    // The same text: the same length and the same characters.
    friend bool operator==(const Word& a, const Word& b) {
        return a.normal_ == b.normal_ && a.value_ == b.value_ &&
               (a.normal_ || a.other_ == b.other_);
    }

private:
    // Out of line: a copy of an odd text is rare, and kept inline it would make every copy of a
    // word too large for the compiler to inline the cycle's steps.
    void assignOther(const Word& word);

    // The text when it is not in normal form. A word that becomes normal keeps the string's
    // storage, so going back to a short odd text later costs no allocation.
    std::string other_;
    std::uint8_t value_ = 0;
    bool normal_ = true;
};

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

    MachineState() = default;
    MachineState(const MachineState&) = delete;
    MachineState& operator=(const MachineState&) = delete;

    std::string_view reg(Register r) const { return word(r).text(); }
    void setReg(Register r, std::string_view text) { word(r).assign(text); }

    std::string_view cell(int i) const { return cells_.at(static_cast<std::size_t>(i)).text(); }
    // Replaces the text of cell i and then tells every listener, unless the cell already holds
    // exactly this text, in which case nothing happens at all.
    void setCell(int i, std::string_view text);

    // The same as words, for the cycle: registers are written in place (nothing listens to
    // them); a cell write goes through setCell.
    const Word& word(Register r) const { return registers_[static_cast<std::size_t>(r)]; }
    Word& word(Register r) { return registers_[static_cast<std::size_t>(r)]; }
    const Word& cellWord(int i) const { return cells_.at(static_cast<std::size_t>(i)); }
    void setCell(int i, const Word& word) {
        Word& cell = cells_.at(static_cast<std::size_t>(i));
        if (cell == word) {
            return;
        }
        cell.assign(word);
        notify(i);
    }

    [[nodiscard]] Subscription onCellChanged(CellListener listener);

private:
    void notify(int cell) const;
    void removeListener(int id);

    std::array<Word, registerCount> registers_;
    std::array<Word, cellCount> cells_;
    std::vector<std::pair<int, CellListener>> listeners_;
    int nextListenerId_ = 1;
};

// The eight cell texts of a program, m0 to m7.
using ProgramCells = std::array<WordText, cellCount>;

// Writes the program into the cells, m0 first.
void loadCells(MachineState& state, const ProgramCells& program);

// Conversions between word texts and numbers. They saturate and read fixed positions from the
// left: only '1' counts, missing positions count 0, characters past the word are ignored.
WordText bintostr8(std::int32_t n);
int str8tobin(std::string_view text);
int str4tobin(std::string_view text);

// The index of the cell that MAR names, as fetch reads it; -1 when it names none. The eight
// addresses "00000000" to "00000111" are the normal-form words of the values 0 to 7.
inline int fetchedCell(const MachineState& state) {
    const Word& mar = state.word(Register::mar);
    return mar.isNormal() && mar.value() < cellCount ? mar.value() : -1;
}

// The text of the cell that MAR names, or nothing when MAR's whole text is none of the eight
// addresses "00000000" to "00000111" (the caller reports outOfRangeMessage).
std::optional<std::string_view> fetch(const MachineState& state);

// Writes value into the cell that the 4-character address names. Returns false, writing nothing,
// when the address is none of "0000" to "0111".
[[nodiscard]] bool store(MachineState& state, std::string_view value, std::string_view address);

} // namespace kestrix
