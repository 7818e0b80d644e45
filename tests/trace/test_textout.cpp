// The escaping of every output: what a terminal, a spreadsheet, a JSON or XML reader and a
// browser get of hostile texts, and the display width that lines up text columns.
#include "trace/textout.h"

#include <QTest>

using namespace kestrix;

namespace {

using Append = void (*)(std::string&, std::string_view);

// Starts from an empty string, so the result is exactly what the writer appended. The length is
// passed on, so a null byte would not cut the text short.
std::string through(Append append, const QByteArray& text) {
    std::string out;
    append(out, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    return out;
}

// Brings the result to the type of the expected column, so the comparison is byte by byte with no
// text decoding in between.
QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class TestTextOut : public QObject {
    Q_OBJECT

private slots:
    void escapes_data() {
        QTest::addColumn<QString>("writer");
        // Both texts are QByteArray because several rows hold bytes that are not valid UTF-8,
        // which a QString could not carry unchanged.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");
        // Terminal text: a line break cannot forge a row, an escape sequence cannot erase one.
        QTest::newRow("text: plain")
            << "text" << QByteArray("alice.KXP") << QByteArray("alice.KXP");
        // The break turns into the four visible characters \x0a, so what follows stays on the same
        // line.
        QTest::newRow("text: line break")
            << "text" << QByteArray("a\n20 + 22  passed") << QByteArray("a\\x0a20 + 22  passed");
        // Only the ESC byte is rewritten. The rest of the sequence is plain printable text, which
        // does nothing without it.
        QTest::newRow("text: escape sequence")
            << "text" << QByteArray("\x1b[2K\x1b[1A.KXP") << QByteArray("\\x1b[2K\\x1b[1A.KXP");
        QTest::newRow("text: tab, carriage return, DEL")
            << "text" << QByteArray("\t\r\x7f") << QByteArray("\\x09\\x0d\\x7f");
        QTest::newRow("text: C1 control") << "text"
                                          << QByteArray("a\xc2\x9b"
                                                        "2Kb")
                                          << QByteArray("a\\u009b2Kb");
        // The lone byte fc starts no valid UTF-8 sequence, so its value is shown. The reader can
        // still tell which byte the name holds.
        QTest::newRow("text: a byte that is not UTF-8")
            << "text" << QByteArray("m\xfcller.KXP") << QByteArray("m\\xfcller.KXP");
        QTest::newRow("text: letters of any script stay")
            << "text" << QByteArray("M\xc3\xbcller \xe6\x97\xa5")
            << QByteArray("M\xc3\xbcller \xe6\x97\xa5");
        // CSV: RFC 4180 quoting, and no field a spreadsheet takes for a formula.
        QTest::newRow("csv: plain") << "csv" << QByteArray("20 + 22") << QByteArray("20 + 22");
        // The break stays in the field as it is; the quotes around it are what keep the record
        // together.
        QTest::newRow("csv: line break") << "csv" << QByteArray("a\nb") << QByteArray("\"a\nb\"");
        QTest::newRow("csv: carriage return inside")
            << "csv" << QByteArray("a\rb") << QByteArray("\"a\rb\"");
        // Each quote inside the field is doubled and the whole is wrapped in quotes, so a,"b"
        // becomes "a,""b""".
        QTest::newRow("csv: comma and quotes")
            << "csv" << QByteArray("a,\"b\"") << QByteArray("\"a,\"\"b\"\"\"");
        // Two steps apply: an apostrophe goes in front so that the content no longer begins with
        // =, then the field is quoted and its inner quotes doubled.
        QTest::newRow("csv: =") << "csv" << QByteArray("=HYPERLINK(\"x\")")
                                << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
        // A field that gets the apostrophe is quoted even without a comma, quote or break in it.
        QTest::newRow("csv: +") << "csv" << QByteArray("+1") << QByteArray("\"'+1\"");
        // The rule goes by the first character alone, so a file name with a leading minus is
        // changed too.
        QTest::newRow("csv: -") << "csv" << QByteArray("-2.KXP") << QByteArray("\"'-2.KXP\"");
        QTest::newRow("csv: @") << "csv" << QByteArray("@SUM(A1)") << QByteArray("\"'@SUM(A1)\"");
        // A leading tab or carriage return counts like a formula sign, because the = could come
        // first once such a character is dropped.
        QTest::newRow("csv: tab") << "csv" << QByteArray("\t=1") << QByteArray("\"'\t=1\"");
        QTest::newRow("csv: carriage return")
            << "csv" << QByteArray("\r=1") << QByteArray("\"'\r=1\"");
        QTest::newRow("csv: = later is text") << "csv" << QByteArray("a=1") << QByteArray("a=1");
        // CSV puts U+FFFD (ef bf bd) where terminal text shows the byte's value, so the output
        // stays valid UTF-8.
        QTest::newRow("csv: not UTF-8")
            << "csv" << QByteArray("m\xfc") << QByteArray("m\xef\xbf\xbd");
        // JSON: every control character escaped, every byte read as UTF-8.
        QTest::newRow("json: plain") << "json" << QByteArray("a b") << QByteArray("\"a b\"");
        // The input literal is split because b is a hex digit and would otherwise join the \x1f
        // escape.
        QTest::newRow("json: unit separator") << "json"
                                              << QByteArray("a\x1f"
                                                            "b")
                                              << QByteArray("\"a\\u001fb\"");
        // JSON requires escapes up to U+001F; DEL lies beyond that and is escaped as well.
        QTest::newRow("json: escape and DEL")
            << "json" << QByteArray("\x1b\x7f") << QByteArray("\"\\u001b\\u007f\"");
        QTest::newRow("json: breaks, tab, quote, backslash")
            << "json" << QByteArray("\n\r\t\"\\") << QByteArray("\"\\n\\r\\t\\\"\\\\\"");
        // fc is never valid, and ed a0 80 would encode a surrogate, which UTF-8 forbids. Each of
        // the four bytes gets its own U+FFFD.
        QTest::newRow("json: not UTF-8")
            << "json" << QByteArray("\xfc\xed\xa0\x80")
            << QByteArray("\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"");
        // HTML and XML: markup characters as entities, what XML 1.0 cannot hold replaced.
        QTest::newRow("html: markup")
            << "html" << QByteArray("a&b<c>\"'") << QByteArray("a&amp;b&lt;c&gt;&quot;&#39;");
        // The ampersand is replaced even where it already begins an entity, so the browser shows
        // the text as it was given.
        QTest::newRow("html: entity stays text")
            << "html" << QByteArray("&amp;") << QByteArray("&amp;amp;");
        QTest::newRow("xml: markup")
            << "xml" << QByteArray("<x a=\"&\">") << QByteArray("&lt;x a=&quot;&amp;&quot;&gt;");
        // XML 1.0 has no way to write these characters, not even as references. Each becomes its
        // control picture at U+2400 plus its code: 1b gives U+241B, which is e2 90 9b.
        QTest::newRow("xml: C0 controls") << "xml" << QByteArray("\x01\x1f\x1b")
                                          << QByteArray("\xe2\x90\x81\xe2\x90\x9f\xe2\x90\x9b");
        // These are well-formed sequences of characters that XML excludes, so each three-byte
        // character becomes one U+FFFD, unlike the malformed bytes in the next rows.
        QTest::newRow("xml: U+FFFE and U+FFFF") << "xml" << QByteArray("\xef\xbf\xbe\xef\xbf\xbf")
                                                << QByteArray("\xef\xbf\xbd\xef\xbf\xbd");
        // ed b0 80 would be U+DC00. Being malformed, it is replaced byte by byte, three in all.
        QTest::newRow("xml: a lone surrogate")
            << "xml" << QByteArray("a\xed\xb0\x80")
            << QByteArray("a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
        // The third byte of the sequence is missing, so each of the two present is replaced.
        QTest::newRow("xml: a cut sequence")
            << "xml" << QByteArray("a\xe6\x97") << QByteArray("a\xef\xbf\xbd\xef\xbf\xbd");
        // A U+FFFD already in the text passes through, and so does a four-byte character.
        QTest::newRow("xml: U+FFFD and beyond the BMP stay")
            << "xml" << QByteArray("\xef\xbf\xbd\xf0\x9f\x98\x80")
            << QByteArray("\xef\xbf\xbd\xf0\x9f\x98\x80");
        // Markdown: its own characters escaped; a line of it keeps control characters off it.
        QTest::newRow("markdown: its own characters")
            << "markdown" << QByteArray("a|b*c_d`e[f]g<h&i~j\\")
            << QByteArray("a\\|b\\*c\\_d\\`e\\[f\\]g\\<h\\&i\\~j\\\\");
        // The break first becomes \x0a as in terminal text, then that backslash is escaped for
        // Markdown. The # therefore never starts a line and makes no heading.
        QTest::newRow("markdown: a line break in a line")
            << "markdown line" << QByteArray("a\n# b|") << QByteArray("a\\\\x0a# b\\|");
        QTest::newRow("markdown line: letters stay")
            << "markdown line" << QByteArray("M\xc3\xbcller") << QByteArray("M\xc3\xbcller");
    }
    void escapes() {
        QFETCH(QString, writer);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        // The keys must match the writer names in the data rows exactly: value() returns a null
        // function pointer for an unknown name, and through() would call it.
        const QHash<QString, Append> writers{{"text", appendTerminalText},
                                             {"csv", appendCsvField},
                                             {"json", appendJsonString},
                                             {"html", appendHtml},
                                             {"xml", appendXml},
                                             {"markdown", appendMarkdown},
                                             {"markdown line", appendMarkdownLine}};
        QCOMPARE(bytes(through(writers.value(writer), text)), written);
    }

    void displayWidths_data() {
        QTest::addColumn<QByteArray>("text");
        // Width is counted in terminal columns, not in bytes or characters.
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("ASCII") << QByteArray("alice.KXP") << 9;
        // The u with its dots takes two bytes but one column.
        QTest::newRow("Latin-1, composed") << QByteArray("M\xc3\xbcller") << 6;
        // Here the dots are a separate combining mark of width 0, so the name is as wide as its
        // composed form above.
        QTest::newRow("decomposed, as macOS stores names") << QByteArray("Mu\xcc\x88ller") << 6;
        QTest::newRow("two combining marks") << QByteArray("e\xcc\x81\xcc\xa3") << 1;
        // Three wide characters take two columns each and .KXP takes four: 3 * 2 + 4 = 10.
        QTest::newRow("CJK") << QByteArray("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KXP") << 10;
        QTest::newRow("Hangul") << QByteArray("\xed\x95\x9c") << 2;
        QTest::newRow("fullwidth") << QByteArray("\xef\xbc\xa1") << 2;
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << 2;
        // The space itself counts 0, which leaves 2 for the two letters. The literal is split so
        // that b doesn't join the hex escape.
        QTest::newRow("zero width space") << QByteArray("a\xe2\x80\x8b"
                                                        "b")
                                          << 2;
        // The pictures that stand in for control characters are one column wide, like an ordinary
        // letter.
        QTest::newRow("control picture") << QByteArray("\xe2\x90\x81") << 1;
    }
    void displayWidths() {
        QFETCH(QByteArray, text);
        QFETCH(int, width);
        QCOMPARE(
            displayWidth(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))),
            static_cast<std::size_t>(width));
    }
};

QTEST_GUILESS_MAIN(TestTextOut)
#include "test_textout.moc"
