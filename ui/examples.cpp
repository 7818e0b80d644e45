#include "ui/examples.h"

#include "check/taskfile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kestrix {

namespace {

const QString examplesFolder = QStringLiteral(":/examples");

// The task file's title, read by the checker's task reader.
QString titleOf(const QFileInfo& program) {
    const QString task =
        program.dir().filePath(program.completeBaseName() + QStringLiteral(".toml"));
    QString title;
    try {
        title = QString::fromStdString(readTask(task).title);
    } catch (const TaskError&) {
        // No task, or one the checker refuses (its tests say so): the program is still an example.
    }
    return title.isEmpty() ? program.completeBaseName() : title;
}

} // namespace

std::vector<Example> bundledExamples() {
    std::vector<Example> examples;
    const QFileInfoList programs =
        QDir(examplesFolder).entryInfoList({QStringLiteral("*.KXP")}, QDir::Files, QDir::Name);
    for (const QFileInfo& program : programs) {
        examples.push_back({titleOf(program), program.filePath()});
    }
    std::ranges::stable_sort(examples, [](const Example& a, const Example& b) {
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });
    return examples;
}

} // namespace kestrix
