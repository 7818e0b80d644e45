#pragma once

#include "cpu/machine.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

inline constexpr std::string_view programHeader = "Kestrix : CPU : MS Contents";
inline constexpr std::string_view programVersion = "1";
inline constexpr std::string_view refusedVersionMessage =
    "This program was made with a different version of Kestrix : CPU. It cannot be loaded.";
inline constexpr std::string_view capacityMessage = "Text exceeds memo capacity";
// The most text the reader will hold; a program file is a few hundred bytes at most.
inline constexpr std::size_t programFileCapacity = 1024 * 1024;

// Bytes that give no program; what() is the text the user is shown, in UTF-8.
class ProgramError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// More bytes than the reader holds.
class ProgramTooLarge : public ProgramError {
public:
    ProgramTooLarge() : ProgramError(std::string(capacityMessage)) {}
};

// A file made with another version of the format.
class ProgramRefused : public ProgramError {
public:
    ProgramRefused() : ProgramError(std::string(refusedVersionMessage)) {}
};

// The image buffer of a program file: its lines, each a byte string without its line break.
// Bytes are kept as they are: one byte is one character, both ways.
class ProgramImage {
public:
    void clear() { lines_.clear(); }
    // On a cleared image, leaves exactly this one line.
    void setFirst(std::string_view line);
    void add(std::string_view line) { lines_.emplace_back(line); }
    // Line n, counted from 1; empty when the image has fewer lines.
    std::string_view line(int n) const;
    const std::vector<std::string>& lines() const { return lines_; }

    // The lines joined by CR LF, nothing after the last.
    std::string bytes() const;
    // Replaces the content with the lines cut from the given bytes: CR LF is one break, any
    // other CR or LF a break of its own.
    void setBytes(std::string_view bytes);

private:
    std::vector<std::string> lines_;
};

// The image of a file's bytes. Throws ProgramTooLarge past programFileCapacity.
ProgramImage imageOf(std::string_view bytes);

// The eight cell texts of a file's bytes. Throws ProgramTooLarge as imageOf does, and
// ProgramRefused for a file of another version.
std::array<WordText, cellCount> programCells(std::string_view bytes);

// Builds the image of the current cells.
void updatems(ProgramImage& ms, const MachineState& state);
// True when line 2 is exactly the format version.
bool versionAccepted(const ProgramImage& ms);
// Lines 3 to 10 become the texts of m0 to m7, unchanged; missing lines give empty texts.
void takeCells(const ProgramImage& ms, MachineState& state);

} // namespace kestrix
