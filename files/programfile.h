#pragma once

#include "files/fileerror.h"
#include "format/programformat.h"

#include <QString>
#include <array>

namespace kestrix {

// Replaces the file with the image atomically (files/atomicwrite.h). Throws FileError "Cannot
// create file <path>" (also for a FIFO or a device in the file's place) or "Stream write
// error". The messages name shownPath, for a path that reaches the file another way than its
// name.
void saveProgram(const ProgramImage& ms, const QString& path, const QString& shownPath);
inline void saveProgram(const ProgramImage& ms, const QString& path) {
    saveProgram(ms, path, path);
}

// Reads the file into the image. Throws FileError "Cannot open file <path>" (also for anything
// but a regular file, which is refused before it is opened) or "Text exceeds memo capacity";
// the image is left as it was then.
void loadProgram(ProgramImage& ms, const QString& path);

// The eight cell texts of a program file, for those who run a program without a window. Throws
// FileError as loadProgram does, and with the refusal's text for a file of another version.
std::array<WordText, cellCount> readProgram(const QString& path);

// The same for a path in the system's bytes (files/guardedread.h); the messages show it as
// readablePath() does.
std::array<WordText, cellCount> readProgramAt(const std::string& pathBytes);

// The cells of a program's bytes read elsewhere (from standard input). Throws FileError with
// the refusal's text, or "Text exceeds memo capacity".
std::array<WordText, cellCount> programFromBytes(const std::string& bytes);

} // namespace kestrix
