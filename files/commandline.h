#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrix {

// An option a command takes besides -h/--help and -v/--version: a flag, or one with a value
// (--name VALUE or --name=VALUE).
struct OptionName {
    std::string_view name; // without the dashes
    bool takesValue = false;
};

// A command line as both programs read it, through Qt's QCommandLineParser: -h/--help and
// -v/--version mean the same in both, -word is --word, and -- ends the options.
struct ReadLine {
    enum class Problem {
        none,
        unknownOption, // an option the command does not take, or a flag given a value
        missingValue,  // an option's value is missing at the end
    };
    bool help = false;
    bool version = false;
    QStringList positional;
    std::vector<std::pair<QString, QString>> options; // name, its last value ("" for a flag)
    Problem problem = Problem::none;
    qsizetype problemAt = 0; // the argument at fault
    QString qtText;          // Qt's own words for it, such as "Unknown option 'bogus'."
};

// arguments: the program's own name first.
ReadLine readCommandLine(const QStringList& arguments, std::span<const OptionName> options);

} // namespace kestrix
