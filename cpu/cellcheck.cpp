#include "cpu/cellcheck.h"

#include <cstddef>

namespace kestrix {

void checkCells(MachineState& state) {
    // Completion: what was typed becomes the high-order bits.
    for (int i = 0; i < cellCount; ++i) {
        const std::string_view text = state.cell(i);
        if (text.size() < wordLength) {
            WordText completed(text);
            completed.append(wordLength - text.size(), '0');
            state.setCell(i, completed);
        }
    }
    // Validation, position by position across the cells; characters past the eighth are left
    // alone.
    for (std::size_t pos = 0; pos < wordLength; ++pos) {
        for (int i = 0; i < cellCount; ++i) {
            const std::string_view text = state.cell(i);
            if (pos >= text.size() || (text[pos] != '0' && text[pos] != '1')) {
                state.setCell(i, "00000000");
            }
        }
    }
}

} // namespace kestrix
