/*
 * Turns the argument list into a CommandLine value and prints or opens nothing itself.
 * readCommandLine sorts the arguments first; then the checks run in a fixed order and the first
 * that applies decides the result: a reading problem, help, version, too many files. What passes
 * them all starts the window.
 */
#include "ui/commandline.h"

#include "files/commandline.h"
#include "ui/appinfo.h"

#include <QFileInfo>

namespace kestrix {

namespace {

QString usageLine() {
    return QStringLiteral("Usage: kestrix-cpu [--help | --version] [PROGRAM.KXP]\n");
}

// Written out rather than taken from QCommandLineParser, whose text names the executable
// only once an application object exists.
QString helpText() {
    return usageLine() +
           QStringLiteral("Kestrix : CPU, a teaching simulator of a very small 8-bit processor.\n"
                          "\n"
                          "Opens the program file PROGRAM.KXP as File, Open Program does, or\n"
                          "starts with a new program.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     Show this help and end.\n"
                          "  -v, --version  Show the version and end.\n"
                          "  --             End the options: a file named -2.KXP follows.\n"
                          "\n"
                          "Exit codes: 0 the window was closed, or the help or the version was\n"
                          "shown; 2 a usage error.\n");
}

// The problem comes without a line end: one is added here, so that the usage line, which brings
// its own, stands below it.
CommandLine usageError(const QString& problem) {
    return {.action = CommandLine::Action::usageError,
            .text = QStringLiteral("kestrix-cpu: ") + problem + QLatin1Char('\n') + usageLine(),
            .programFile = {}};
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    const ReadLine read = readCommandLine(arguments, {});
    // Tested before help and version, so a reported problem wins even if one of them is set too.
    if (read.problem != ReadLine::Problem::none) {
        return usageError(read.qtText);
    }
    if (read.help) {
        return {.action = CommandLine::Action::printText, .text = helpText(), .programFile = {}};
    }
    if (read.version) {
        return {.action = CommandLine::Action::printText,
                .text = QStringLiteral("kestrix-cpu ") + applicationVersion() + QLatin1Char('\n'),
                .programFile = {}};
    }
    const QStringList& files = read.positional;
    // Two files give "one program file at most, not 2." and neither is taken.
    if (files.size() > 1) {
        return usageError(QStringLiteral("one program file at most, not %1.").arg(files.size()));
    }
    // The action keeps its default, startWindow. A relative name is resolved against the current
    // directory, without a check that the file exists, so a missing file is no usage error here.
    CommandLine line;
    if (!files.isEmpty()) {
        // The open dialog hands over absolute paths; so does the command line.
        line.programFile = QFileInfo(files.constFirst()).absoluteFilePath();
    }
    return line;
}

} // namespace kestrix
