#include "ui/commandline.h"

#include "ui/appinfo.h"

#include <QCommandLineParser>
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
                          "  -v, --version  Show the version and end.\n");
}

CommandLine usageError(const QString& problem) {
    return {.action = CommandLine::Action::usageError,
            .text = QStringLiteral("kestrix-cpu: ") + problem + QLatin1Char('\n') + usageLine(),
            .programFile = {}};
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform" is then one unknown option, not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(help)) {
        return {.action = CommandLine::Action::printText, .text = helpText(), .programFile = {}};
    }
    if (parser.isSet(version)) {
        return {.action = CommandLine::Action::printText,
                .text = QStringLiteral("kestrix-cpu ") + applicationVersion() + QLatin1Char('\n'),
                .programFile = {}};
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return usageError(QStringLiteral("one program file at most, not %1.").arg(files.size()));
    }
    CommandLine line;
    if (!files.isEmpty()) {
        // The open dialog hands over absolute paths; so does the command line.
        line.programFile = QFileInfo(files.constFirst()).absoluteFilePath();
    }
    return line;
}

} // namespace kestrix
