#include "check/command.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    kestrix::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    return static_cast<int>(kestrix::checkMain(arguments, console));
}
