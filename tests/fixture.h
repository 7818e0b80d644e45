#pragma once

#include <QFile>
#include <QTest>
#include <string>

// Compares produced bytes with an expected file under the test's KESTRIX_CHECK_CASES folder. With
// KESTRIX_UPDATE_FIXTURES set, writes the file instead, for review in the diff before it is
// committed.
inline bool matchesFixture(const QString& relativePath, const std::string& actual) {
    const QString path = QStringLiteral(KESTRIX_CHECK_CASES "/") + relativePath;
    QFile file(path);
    if (qEnvironmentVariableIsSet("KESTRIX_UPDATE_FIXTURES")) {
        if (!file.open(QIODevice::WriteOnly)) {
            qWarning("cannot write %s", qPrintable(path));
            return false;
        }
        file.write(actual.data(), static_cast<qint64>(actual.size()));
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("missing fixture %s", qPrintable(path));
        return false;
    }
    const QByteArray expected = file.readAll();
    const QByteArray got(actual.data(), static_cast<qsizetype>(actual.size()));
    if (expected != got) {
        qWarning("%s differs; got:\n%s", qPrintable(path), got.constData());
        return false;
    }
    return true;
}
