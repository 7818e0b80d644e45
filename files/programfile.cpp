#include "files/programfile.h"

#include "files/atomicwrite.h"
#include "files/guardedread.h"

namespace kestrix {

namespace {

std::string readProgramBytes(const QString& path) {
    try {
        return readWholeFile(path, programFileCapacity);
    } catch (const ReadError&) {
        throw cannotOpenFile(path);
    }
}

} // namespace

void saveProgram(const ProgramImage& ms, const QString& path, const QString& shownPath) {
    writeFileAtomically(path, ms.bytes(), shownPath);
}

void loadProgram(ProgramImage& ms, const QString& path) {
    const std::string bytes = readProgramBytes(path);
    try {
        ms = imageOf(bytes);
    } catch (const ProgramError& e) {
        throw FileError(QString::fromUtf8(e.what()));
    }
}

std::array<WordText, cellCount> readProgram(const QString& path) {
    const std::string bytes = readProgramBytes(path);
    try {
        return programCells(bytes);
    } catch (const ProgramError& e) {
        throw FileError(QString::fromUtf8(e.what()));
    }
}

} // namespace kestrix
