// The committed PNG icons are what scripts/draw-icons.sh draws from their sources today: the
// pixel pictures the same pixels, the scalable drawings as rsvg-convert renders them.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// File names are appended directly, so this must end in a slash.
const QString resources = QStringLiteral(KESTRIX_RESOURCES);

// One common format, because QImage treats images of different formats as unequal even when they
// look the same. A file that can't be read gives a null image.
QImage pixels(const QString& path) {
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void pngMatchesSource_data();
    void pngMatchesSource();
};

void TestArtwork::pngMatchesSource_data() {
    QTest::addColumn<QString>("png");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("size");
    // The small sizes have pixel pictures of their own; from 48 px up the application icon comes
    // from one scalable drawing.
    for (const int size : {16, 22, 24}) {
        QTest::addRow("application icon, %d px", size)
            << QStringLiteral("icons/kestrix-cpu-%1.png").arg(size)
            << QStringLiteral("icons/icon-%1.xpm").arg(size) << size;
    }
    // Apart from the loop because its source lies outside icons/ and has no size in its name.
    QTest::addRow("application icon, 32 px")
        << QStringLiteral("icons/kestrix-cpu-32.png") << QStringLiteral("icon.xpm") << 32;
    for (const int size : {48, 64, 128, 256}) {
        QTest::addRow("application icon, %d px", size)
            << QStringLiteral("icons/kestrix-cpu-%1.png").arg(size)
            << QStringLiteral("kestrix-cpu.svg") << size;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QTest::addRow("program file icon, %d px", size)
            << QStringLiteral("icons/application-x-kestrix-program-%1.png").arg(size)
            << QStringLiteral("icons/application-x-kestrix-program.svg") << size;
    }
}

void TestArtwork::pngMatchesSource() {
    QFETCH(QString, png);
    QFETCH(QString, source);
    QFETCH(int, size);
    const QImage committed = pixels(resources + png);
    // Also catches a missing PNG: a null image is 0 by 0, so two unreadable files can't pass as
    // equal.
    QCOMPARE(committed.size(), QSize(size, size));
    QImage drawn;
    if (source.endsWith(QLatin1String(".svg"))) {
        // Removed with its contents at the end of this block, by which time the picture has been
        // loaded into memory.
        const QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString target = scratch.filePath(QStringLiteral("drawn.png"));
        QProcess rsvg;
        rsvg.start(QStringLiteral(KESTRIX_RSVG_CONVERT),
                   {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"),
                    QString::number(size), resources + source, QStringLiteral("-o"), target});
        // Waits without a limit of its own. A program that can't be started makes waitForFinished
        // return false, so the exit code is read only after a run.
        QVERIFY2(rsvg.waitForFinished(-1) && rsvg.exitCode() == 0,
                 qPrintable(QStringLiteral("rsvg-convert (Debian package librsvg2-bin): ") +
                            QString::fromLocal8Bit(rsvg.readAllStandardError())));
        drawn = pixels(target);
    } else {
        drawn = pixels(resources + source);
    }
    // Exact equality of pixels, alpha included, with no tolerance for small rendering differences.
    QVERIFY2(committed == drawn, "out of date: run scripts/draw-icons.sh");
}

QTEST_GUILESS_MAIN(TestArtwork)
#include "test_artwork.moc"
