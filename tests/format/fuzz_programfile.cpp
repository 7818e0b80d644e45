// The format on any bytes: either eight cell texts, a refusal or the capacity error, never a
// crash or a hang. The cells read back through the writer and the reader once more must come
// back unchanged, since no line can hold a line break.
#include "format/programformat.h"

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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ProgramImage ms;
    try {
        ms = imageOf(bytes);
    } catch (const ProgramTooLarge& e) {
        require(size > programFileCapacity);
        require(e.what() == capacityMessage);
        return 0;
    }
    require(size <= programFileCapacity && !ms.lines().empty());

    std::array<WordText, cellCount> cells;
    try {
        cells = programCells(bytes);
    } catch (const ProgramRefused& e) {
        require(!versionAccepted(ms) && e.what() == refusedVersionMessage);
        return 0;
    }
    require(versionAccepted(ms));

    MachineState state;
    takeCells(ms, state);
    ProgramImage again;
    updatems(again, state);
    ProgramImage back;
    back.setBytes(again.bytes());
    require(back.lines().size() == 10 && versionAccepted(back));
    MachineState reread;
    takeCells(back, reread);
    for (int i = 0; i < cellCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        require(reread.cell(i) == state.cell(i));
        require(state.cell(i) == ms.line(3 + i));
        require(cells[at] == state.cell(i));
    }
    return 0;
}
