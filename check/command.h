#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace kestrix {

// Where kestrix-check talks: its standard output and error, whether the error stream is a
// terminal (then a large batch shows a progress bar there), and its standard input (a program
// named "-"; none: an empty input).
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
    std::istream* in = nullptr;
};

// Exit codes of the commands.
enum class ExitCode {
    ok = 0,         // the run ended by STOP or at the end of the store; every case passed
    caseFailed = 1, // test: a case failed; practice: a prediction is wrong
    usage =
        2, // a usage error, an error in the task or answers file, an output that cannot be written
    crash = 3, // the processor crashed
    divisionByZero = 4,
    unreadable = 5, // the program file could not be read or was refused
    // Standard output was closed by its reader (`| head`): the end is quiet, with the status a
    // shell gives a command that SIGPIPE ended (128 + 13), as other command-line tools end.
    closedOutput = 141,
};

// kestrix-check with its arguments (without the program's own name).
ExitCode checkMain(std::span<const std::string> arguments, Console& console);

} // namespace kestrix
