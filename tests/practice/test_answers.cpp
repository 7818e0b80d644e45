// The answers file: what its reader takes, every refusal with its message, and the writer, whose
// file reads back the same.
#include "practice/answers.h"

#include <QTest>
#include <string>

using namespace kestrix;

// Lets a QTest data column hold std::optional<int>, as readsWords_data needs. The macro
// specializes a Qt template, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The length is passed along because a string_view need not end in a NUL.
QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class TestAnswers : public QObject {
    Q_OBJECT

private slots:
    // An optional without a value stands for a refused text. The length picks the notation: eight
    // digits are read as binary, one to three as decimal, so 00000101 and 5 are the same word.
    void readsWords_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<int>>("value");
        QTest::newRow("binary") << QByteArray("00000101") << std::optional<int>(5);
        QTest::newRow("binary 255") << QByteArray("11111111") << std::optional<int>(255);
        QTest::newRow("decimal") << QByteArray("5") << std::optional<int>(5);
        QTest::newRow("decimal 0") << QByteArray("0") << std::optional<int>(0);
        QTest::newRow("decimal 255") << QByteArray("255") << std::optional<int>(255);
        QTest::newRow("leading zeros") << QByteArray("007") << std::optional<int>(7);
        QTest::newRow("past 255") << QByteArray("256") << std::optional<int>();
        // 0255 has a value in range and is still refused, since a decimal word has at most three
        // digits.
        QTest::newRow("four digits") << QByteArray("0255") << std::optional<int>();
        QTest::newRow("seven bits") << QByteArray("0000101") << std::optional<int>();
        QTest::newRow("nine bits") << QByteArray("000000101") << std::optional<int>();
        // Eight digits are not tried again as a decimal number: 00000102 does not become 102.
        QTest::newRow("eight digits, not bits") << QByteArray("00000102") << std::optional<int>();
        QTest::newRow("negative") << QByteArray("-1") << std::optional<int>();
        QTest::newRow("space") << QByteArray(" 5") << std::optional<int>();
        QTest::newRow("empty") << QByteArray("") << std::optional<int>();
    }
    void readsWords() {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<int>, value);
        const std::optional<std::uint8_t> read = readWord(text.toStdString());
        QCOMPARE(read ? std::optional<int>(*read) : std::nullopt, value);
    }

    void readsRows() {
        // The text starts with a UTF-8 byte order mark, ends its lines in CRLF and has blank lines
        // between and after the rows; the reader has to get past all three.
        const std::vector<Answer> answers =
            readAnswers("\xEF\xBB\xBFstep,accu1,pc,cell,cell_text\r\n"
                        "1,00001001,1,,\r\n"
                        "\r\n"
                        "3,,,5,\r\n"
                        "2,255,00000010,0,7\r\n"
                        "\r\n");
        // Rows stay in the file's order, here 1, 3, 2, and are not sorted by step. An empty field
        // becomes nullopt, which differs from a predicted 0 such as the cell of step 2.
        const std::vector<Answer> expected{
            {1, {9, 1, std::nullopt, std::nullopt}},
            {3, {std::nullopt, std::nullopt, 5, std::nullopt}},
            {2, {255, 2, 0, 7}},
        };
        QVERIFY(answers == expected);
        // Whatever notation was read, words are written as eight bits and the cell in decimal,
        // with plain line feeds and no blank lines: 255 comes out as 11111111, while cell 0 stays
        // 0.
        QCOMPARE(bytes(writeAnswers(answers)), QByteArray("step,accu1,pc,cell,cell_text\n"
                                                          "1,00001001,00000001,,\n"
                                                          "3,,,5,\n"
                                                          "2,11111111,00000010,0,00000111\n"));
        QVERIFY(readAnswers(writeAnswers(answers)) == answers);
        // A heading alone, even without a line end, is a file with no answers and not a refusal.
        QVERIFY(readAnswers("step,accu1,pc,cell,cell_text").empty());
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QByteArray head = "step,accu1,pc,cell,cell_text\n";
        QTest::newRow("empty file")
            << QByteArray() << "line 1: the heading row must be step,accu1,pc,cell,cell_text";
        QTest::newRow("another heading")
            << QByteArray("step,ACCU1,pc,cell,cell_text\n1,,,,\n")
            << "line 1: the heading row must be step,accu1,pc,cell,cell_text";
        QTest::newRow("no heading")
            << QByteArray("1,5,1,,\n")
            << "line 1: the heading row must be step,accu1,pc,cell,cell_text";
        // The commas decide the count: 1,5,1, has three of them and so four fields, the last one
        // empty.
        QTest::newRow("too few fields")
            << head + "1,5,1,\n"
            << "line 2: 5 fields expected (step,accu1,pc,cell,cell_text), found 4";
        QTest::newRow("too many fields")
            << head + "1,5,1,,,\n"
            << "line 2: 5 fields expected (step,accu1,pc,cell,cell_text), found 6";
        QTest::newRow("step 0") << head + "0,5,1,,\n"
                                << "line 2: step \"0\" is no step number (1, 2, 3 ...)";
        QTest::newRow("step empty") << head + ",5,1,,\n"
                                    << "line 2: step \"\" is no step number (1, 2, 3 ...)";
        QTest::newRow("step a word") << head + "one,5,1,,\n"
                                     << "line 2: step \"one\" is no step number (1, 2, 3 ...)";
        QTest::newRow("accu1 past 255")
            << head + "1,256,1,,\n"
            << "line 2: accu1 \"256\" is no word (eight 0s and 1s, or a number from 0 to 255)";
        QTest::newRow("pc with seven bits")
            << head + "1,5,0000001,,\n"
            << "line 2: pc \"0000001\" is no word (eight 0s and 1s, or a number from 0 to 255)";
        QTest::newRow("cell 8") << head + "1,5,1,8,5\n"
                                << "line 2: cell \"8\" is no cell (0 to 7)";
        // The cell column takes a decimal number, not an address in bits, so 0101 is refused where
        // 5 would do.
        QTest::newRow("cell as an address") << head + "1,5,1,0101,5\n"
                                            << "line 2: cell \"0101\" is no cell (0 to 7)";
        QTest::newRow("cell text not a word")
            << head + "1,5,1,5,abc\n"
            << "line 2: cell_text \"abc\" is no word (eight 0s and 1s, or a number from 0 to "
               "255)";
        // The reverse is taken: a cell without a text, as in step 3 of readsRows.
        QTest::newRow("cell text without a cell")
            << head + "1,5,1,,5\n"
            << "line 2: cell_text needs the cell it goes into";
        QTest::newRow("a step twice") << head + "1,5,1,,\n2,5,2,,\n1,6,1,,\n"
                                      << "line 4: step 1 is given twice";
        // Quotes have no CSV meaning here. They stay part of the field, and the message shows them
        // inside its own pair.
        QTest::newRow("a quoted field")
            << head + "1,\"5\",1,,\n"
            << "line 2: accu1 \"\"5\"\" is no word (eight 0s and 1s, or a number from 0 to 255)";
        QTest::newRow("a long field, cut, and a control character shown")
            << head + "1,\x1b" + QByteArray(30, 'x') + ",1,,\n"
            << "line 2: accu1 \"\\x1bxxxxxxxxxxxxxxxxxxx...\" is no word (eight 0s and 1s, or a "
               "number from 0 to 255)";
    }
    void refusals() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        try {
            readAnswers(std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
            // Reached when nothing was thrown; without it a file wrongly accepted would pass the
            // test.
            QFAIL("the file was read");
        } catch (const AnswersError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }
};

QTEST_APPLESS_MAIN(TestAnswers)
#include "test_answers.moc"
