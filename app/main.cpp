/*
 * Passes the command line to runWindowProgram, whose result becomes the exit status.
 */
#include "ui/program.h"

int main(int argc, char* argv[]) {
    return kestrix::runWindowProgram(argc, argv);
}
