/*
 * Lists the program files in the resource folder, pairs each path with a title looked up by base
 * name, and sorts the pairs by title.
 */
#include "ui/examples.h"

#include "exampletitles.h"
#include "ui/latin1.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kestrix {

namespace {

const QString examplesFolder = QStringLiteral(":/examples");

// The title its task file gives, else the program file's name.
QString titleOf(const QFileInfo& program) {
    // Only the last suffix goes: "a.b.KXP" is looked up as "a.b", and case counts in the match.
    const QString name = program.completeBaseName();
    for (const ExampleTitle& example : exampleTitles) {
        if (name == latin1(example.name)) {
            return QString::fromUtf8(example.title.data(), qsizetype(example.title.size()));
        }
    }
    return name;
}

} // namespace

std::vector<Example> bundledExamples() {
    std::vector<Example> examples;
    const QFileInfoList programs =
        QDir(examplesFolder).entryInfoList({QStringLiteral("*.KXP")}, QDir::Files, QDir::Name);
    for (const QFileInfo& program : programs) {
        examples.push_back({titleOf(program), program.filePath()});
    }
    // The files arrive in name order, which the stable sort keeps among titles that differ only in
    // case.
    std::ranges::stable_sort(examples, [](const Example& a, const Example& b) {
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });
    return examples;
}

} // namespace kestrix
