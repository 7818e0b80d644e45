#include "check/command.h"

#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[]) {
    // A reader that goes (`| head`) is then a failed write, which ends the checker quietly,
    // rather than a signal in the middle of a report.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    kestrix::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &std::cin};
    return static_cast<int>(kestrix::checkMain(arguments, console));
}
