// The reader on any bytes: either eight cell texts, a refusal or the capacity error, never a
// crash or a hang. The cells read back through the writer and the reader once more must come
// back unchanged, since no line can hold a line break.
#include "files/programfile.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

using namespace kestrix;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device;
    device.setData(bytes);
    require(device.open(QIODevice::ReadOnly));

    ProgramImage ms;
    try {
        require(ms.read(device));
    } catch (const FileError& e) {
        require(size > static_cast<std::size_t>(programFileCapacity));
        require(e.message() == QLatin1String("Text exceeds memo capacity"));
        return 0;
    }
    require(!ms.lines().empty());
    if (!versionAccepted(ms)) {
        return 0;
    }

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
        require(reread.cell(i) == state.cell(i));
        require(state.cell(i) == ms.line(3 + i));
    }
    return 0;
}
