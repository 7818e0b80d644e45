// The error report's text: the full stop after a message that ends in a character above ".", on
// the bytes that the window (UTF-8) and the page (UTF-8 or machine bytes) hand it.
#include "cpu/errortext.h"

#include <QTest>

namespace {

// Passes the length explicitly, so no terminating zero is needed, and copies the result out
// because the std::string ends with this function.
QByteArray reported(const QByteArray& message) {
    const std::string text = kestrix::errorReportText(
        std::string_view(message.constData(), static_cast<std::size_t>(message.size())));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class TestErrorText : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs fullStop() once for each row added here. The rule under test looks at the last
    // byte alone: above "." (0x2E) it gains a full stop, otherwise the text stays as it is. Slash
    // (0x2F) and hyphen (0x2D) are the nearest neighbours on either side.
    void fullStop_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("letter gains a full stop")
            << QByteArray("Division by zero") << QByteArray("Division by zero.");
        QTest::newRow("digit sorts after the full stop")
            << QByteArray("cell 7") << QByteArray("cell 7.");
        QTest::newRow("slash sorts after the full stop")
            << QByteArray("Cannot open file /a/") << QByteArray("Cannot open file /a/.");
        QTest::newRow("full stop stays single")
            << QByteArray("Stream write error.") << QByteArray("Stream write error.");
        QTest::newRow("exclamation mark sorts before")
            << QByteArray("Oops!") << QByteArray("Oops!");
        QTest::newRow("comma sorts before") << QByteArray("a,") << QByteArray("a,");
        QTest::newRow("hyphen sorts before") << QByteArray("a-") << QByteArray("a-");
        QTest::newRow("blank sorts before") << QByteArray("trailing ") << QByteArray("trailing ");
        QTest::newRow("empty stays empty") << QByteArray("") << QByteArray("");
        // The last byte is 0xA4. As a signed char it would be negative and sort before ".", so
        // this row and the next hold only if bytes compare as unsigned.
        QTest::newRow("UTF-8 letter beyond ASCII")
            << QByteArray("Cannot open file \xC3\xA4") << QByteArray("Cannot open file \xC3\xA4.");
        QTest::newRow("machine byte beyond ASCII")
            << QByteArray("0000000\xE4") << QByteArray("0000000\xE4.");
    }
    void fullStop() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        QCOMPARE(reported(message), shown);
    }

    void title() { QCOMPARE(kestrix::applicationTitle, std::string_view("Kestrix : CPU")); }
};

// The class is declared in a .cpp file, so its generated moc code has to be included below.
QTEST_APPLESS_MAIN(TestErrorText)
#include "test_errortext.moc"
