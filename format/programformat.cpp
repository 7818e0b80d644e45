#include "format/programformat.h"

namespace kestrix {

namespace {

constexpr std::string_view lineBreak = "\r\n";
constexpr int firstCellLine = 3;

} // namespace

void ProgramImage::setFirst(std::string_view line) {
    if (lines_.empty()) {
        lines_.emplace_back(line);
    } else {
        lines_.front() = line;
    }
}

std::string_view ProgramImage::line(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > lines_.size()) {
        return {};
    }
    // The view points into the stored line, so it must not be used after the image changes.
    return lines_[static_cast<std::size_t>(n - 1)];
}

std::string ProgramImage::bytes() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            out += lineBreak;
        }
        out += lines_[i];
    }
    return out;
}

void ProgramImage::setBytes(std::string_view bytes) {
    lines_.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        lines_.emplace_back(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
        // At most bytes.size(), so the substr after the loop cannot throw; empty input gives one
        // empty line.
        start = i + 1;
    }
    // The text after the last break is a line too, empty when the bytes end with a break.
    lines_.emplace_back(bytes.substr(start));
}

ProgramImage imageOf(std::string_view bytes) {
    if (bytes.size() > programFileCapacity) {
        throw ProgramTooLarge();
    }
    ProgramImage ms;
    ms.setBytes(bytes);
    return ms;
}

std::array<WordText, cellCount> programCells(std::string_view bytes) {
    const ProgramImage ms = imageOf(bytes);
    if (!versionAccepted(ms)) {
        throw ProgramRefused();
    }
    MachineState state;
    takeCells(ms, state);
    std::array<WordText, cellCount> cells;
    for (int i = 0; i < cellCount; ++i) {
        cells[static_cast<std::size_t>(i)] = state.cell(i);
    }
    return cells;
}

void updatems(ProgramImage& ms, const MachineState& state) {
    ms.clear();
    ms.setFirst(programHeader);
    ms.add(programVersion);
    for (int i = 0; i < cellCount; ++i) {
        ms.add(state.cell(i));
    }
}

bool versionAccepted(const ProgramImage& ms) {
    return ms.line(2) == programVersion;
}

void takeCells(const ProgramImage& ms, MachineState& state) {
    for (int i = 0; i < cellCount; ++i) {
        state.setCell(i, ms.line(firstCellLine + i));
    }
}

} // namespace kestrix
