#pragma once

#include <QString>
#include <QStringList>

namespace kestrix {

// What the command line asks for. The program takes one optional program file and the options
// --help and --version; Qt's own options are not taken (its environment variables still are).
struct CommandLine {
    enum class Action {
        startWindow, // the window, with programFile opened when one is named
        printText,   // text goes to standard output; the program ends with exit code 0
        usageError,  // text goes to standard error; the program ends with usageExitCode
    };
    Action action = Action::startWindow;
    QString text;
    QString programFile; // absolute; empty for a new program
};

inline constexpr int usageExitCode = 2;

// Reads the arguments, the program's own name first. Needs no application object, so that
// --help, --version and a usage error need no display.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace kestrix
