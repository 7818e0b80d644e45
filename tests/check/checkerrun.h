#pragma once

// kestrix-check as main() runs it, in the test's own process, and a folder to run it in.
#include "check/command.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

struct Result {
    int exit = 0;
    std::string out;
    std::string err;
};

// The arguments in the system's bytes, as main() hands them over.
inline Result checkBytes(const std::vector<std::string>& args, bool errIsTerminal = false,
                         std::istream* in = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    kestrix::Console console{out, err, errIsTerminal, in};
    const kestrix::ExitCode exit = kestrix::checkMain(args, console);
    return {static_cast<int>(exit), out.str(), err.str()};
}

inline Result check(const QStringList& arguments, bool errIsTerminal = false) {
    std::vector<std::string> args;
    for (const QString& argument : arguments) {
        args.push_back(argument.toStdString());
    }
    return checkBytes(args, errIsTerminal);
}

// Works in a folder for its lifetime, so that paths in the outputs are short and fixed.
class InFolder {
public:
    explicit InFolder(const QString& folder) : before_(QDir::currentPath()) {
        if (!QDir::setCurrent(folder)) {
            qFatal("cannot enter %s", qPrintable(folder));
        }
    }
    ~InFolder() { QDir::setCurrent(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    QString before_;
};
