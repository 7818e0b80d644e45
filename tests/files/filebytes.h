#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace kestrix::test {

// A file's whole content, or "(unreadable)".
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "(unreadable)";
    }
    return file.readAll();
}

// Replaces a file's content with these bytes; a failure fails the calling test.
inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace kestrix::test
