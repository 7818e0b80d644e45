/*
 * Joins the guarded reader, the program parser and the atomic writer, and turns ReadError and
 * ProgramError into the FileError that the file commands report. Both ways of reading end in
 * cellsOf, while loadProgram keeps a whole image.
 */
#include "files/programfile.h"

#include "files/atomicwrite.h"
#include "files/guardedread.h"
#include "files/pathtext.h"

namespace kestrix {

namespace {

std::string readProgramBytes(const QString& path) {
    try {
        return readWholeFile(path, programFileCapacity);
    } catch (const ReadError&) {
        // The system's reason is dropped here; the user sees only the path.
        throw cannotOpenFile(path);
    }
}

std::array<WordText, cellCount> cellsOf(const std::string& bytes) {
    try {
        return programCells(bytes);
    } catch (const ProgramError& e) {
        throw FileError(QString::fromUtf8(e.what()));
    }
}

} // namespace

void saveProgram(const ProgramImage& ms, const QString& path, const QString& shownPath) {
    writeFileAtomically(path, ms.bytes(), shownPath);
}

void loadProgram(ProgramImage& ms, const QString& path) {
    const std::string bytes = readProgramBytes(path);
    try {
        // imageOf finishes before the assignment, so bytes it rejects leave ms as it was.
        ms = imageOf(bytes);
    } catch (const ProgramError& e) {
        throw FileError(QString::fromUtf8(e.what()));
    }
}

std::array<WordText, cellCount> readProgram(const QString& path) {
    return cellsOf(readProgramBytes(path));
}

std::array<WordText, cellCount> readProgramAt(const std::string& pathBytes) {
    std::string bytes;
    try {
        bytes = readWholeFileAt(pathBytes, programFileCapacity);
    } catch (const ReadError&) {
        // The bytes may not be UTF-8, and fromStdString expects it, so readablePath escapes them
        // first.
        throw cannotOpenFile(QString::fromStdString(readablePath(pathBytes)));
    }
    return cellsOf(bytes);
}

std::array<WordText, cellCount> programFromBytes(const std::string& bytes) {
    return cellsOf(bytes);
}

} // namespace kestrix
