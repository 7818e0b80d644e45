/*
 * Qt's parser is given the two shared options and the command's own, and its answers fill a
 * ReadLine. Only when that parse fails does a second scan walk the raw arguments, because Qt's
 * error text carries no index. The scan applies the same reading rules as the parser setup, so a
 * change to how options are read has to be made in both.
 */
#include "files/commandline.h"

#include <QCommandLineParser>
#include <algorithm>

namespace kestrix {

namespace {

// Where Qt's parser found fault: the first option, before any --, that the command does not
// take or that lacks its value. Qt says what is wrong but not where.
std::pair<ReadLine::Problem, qsizetype> findProblem(const QStringList& arguments,
                                                    std::span<const OptionName> options) {
    const auto find = [&options](const QString& name) {
        return std::find_if(options.begin(), options.end(), [&name](const OptionName& option) {
            return name ==
                   QLatin1String(option.name.data(), static_cast<qsizetype>(option.name.size()));
        });
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            break;
        }
        // A lone "-" is too short to be an option and counts as positional.
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        const QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        // left(-1) returns the whole word, so a word without = is its own name; "--name=5" has
        // equals at 4 and gives "name".
        const QString name = word.left(equals);
        if (name == QLatin1String("h") || name == QLatin1String("help") ||
            name == QLatin1String("v") || name == QLatin1String("version")) {
            if (equals >= 0) {
                return {ReadLine::Problem::unknownOption, i};
            }
            continue;
        }
        const auto option = find(name);
        if (option == options.end() || (!option->takesValue && equals >= 0)) {
            return {ReadLine::Problem::unknownOption, i};
        }
        if (option->takesValue && equals < 0) {
            if (i + 1 == arguments.size()) {
                return {ReadLine::Problem::missingValue, i};
            }
            // The next argument is this option's value even when it starts with a dash, so it is
            // stepped over and not judged as an option.
            ++i;
        }
    }
    // The loop starts at 1, so index 0 means that Qt refused the line but the scan singled out no
    // argument.
    return {ReadLine::Problem::unknownOption, 0};
}

} // namespace

ReadLine readCommandLine(const QStringList& arguments, std::span<const OptionName> options) {
    QCommandLineParser parser;
    // "-platform" is then one unknown option, not eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    std::vector<QCommandLineOption> own;
    for (const OptionName& option : options) {
        // A value name that is not empty is what tells Qt that the option takes a value.
        own.emplace_back(
            QString::fromLatin1(option.name.data(), static_cast<qsizetype>(option.name.size())),
            QString(), option.takesValue ? QStringLiteral("value") : QString());
        parser.addOption(own.back());
    }
    ReadLine line;
    // parse() only records an error, where process() would print it and end the program.
    if (!parser.parse(arguments)) {
        line.qtText = parser.errorText();
        std::tie(line.problem, line.problemAt) = findProblem(arguments, options);
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    line.positional = parser.positionalArguments();
    // Entries follow the order of the options table, not of the command line, and an option that
    // was not given has no entry.
    for (const QCommandLineOption& option : own) {
        if (parser.isSet(option)) {
            const QStringList values = parser.values(option);
            line.options.emplace_back(option.names().constFirst(),
                                      values.isEmpty() ? QString() : values.constLast());
        }
    }
    return line;
}

} // namespace kestrix
