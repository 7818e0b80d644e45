// The reports of a marking, built from results in code: points and hidden cases, a program that
// could not be read as one error row, and hostile names and texts through every format.
#include "check/report.h"
#include "fixture.h"

#include <QTest>

using namespace kestrix;

namespace {

// Three cases worth 2, 3 and 1 points; the second hidden from learners.
Task pointsTask() {
    // The points add up to 6, the maximum that the score rows below expect for one program. The
    // title carries &, < and > so that formats with markup have something to escape.
    Task task;
    task.title = "Points & hidden <cases>";
    // The element type is deduced from the first entry, which spells std::tuple; the other braces
    // are then converted to it. Whatever entry stands here, one must keep the type name.
    for (const auto& [name, points, hidden] :
         {std::tuple{"first", 2, false}, {"second", 3, true}, {"third", 1, false}}) {
        TaskCase c;
        c.name = name;
        c.points = points;
        c.hidden = hidden;
        task.cases.push_back(c);
    }
    return task;
}

// Leaves the reasons empty, which is what makes a case count as passed in the reports.
CaseResult passed(std::string name) {
    return {std::move(name), {}};
}

// Give at least one reason: with an empty list the result would equal that of passed().
CaseResult failed(std::string name, std::vector<std::string> reasons) {
    return {std::move(name), std::move(reasons)};
}

// Names learners chose and texts their programs left: line breaks, escape sequences, formula
// starts, characters XML forbids, wide and decomposed letters, markup.
std::vector<ProgramResult> hostileResults() {
    // An entry holds a file name, an error text (empty when the program could be read) and the
    // case results. The second name, if its line break came through raw, would start a line that
    // reads like a passed case. The "-2.KXP" entry has case names of its own, so that formula
    // starts also reach the column of the cases.
    return {
        {"alice.KXP",
         "",
         {passed("first"), passed("second"),
          failed("third", {"m5: expected 00000111 (7), got \"\\u001b\""})}},
        {"a\nfirst          passed.KXP",
         "",
         {passed("first"), failed("second", {"a\nb", "c,d"}), passed("third")}},
        {"\x1b[1A\x1b[2Kerased.KXP",
         "",
         {failed("first", {"\x1b[2K"}), passed("second"), passed("third")}},
        {"=HYPERLINK(\"http://x\",\"y\").KXP",
         "",
         {passed("first"), passed("second"), passed("third")}},
        {"-2.KXP", "", {passed("+1"), passed("@me"), passed("\tx")}},
        {"x\x1f\xef\xbf\xbe\xef\xbf\xbf&<b>#1 \\.KXP",
         "",
         {failed("first", {"<&>\x01"}), passed("second"), passed("third")}},
        {"\xe6\x97\xa5\xe6\x9c\xac.KXP", "", {passed("first"), passed("second"), passed("third")}},
        {"Mu\xcc\x88ller.KXP", "", {passed("first"), passed("second"), passed("third")}},
        // An error row whatever cases it holds: none of them ran.
        {"gone\r.KXP",
         "Cannot open file gone\r.KXP",
         {failed("first", {"Cannot open file gone\r.KXP"})}},
        {"empty.KXP", "Cannot open file empty.KXP", {}},
    };
}

// Hands over the length, so that a zero byte in a report would not cut the copy short.
QByteArray asBytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Feeds fixed results through writeReport in two ways: formats() checks the whole report of the
// hostile results against a stored one and searches it for raw bytes, while scores() looks for
// chosen lines in the report of three plain programs. Qt Test runs such a slot once per row of its
// _data partner, so a new format needs a row in both tables and its name in formatNames().
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void formats_data() {
        // The format travels as an int, and formats() casts it back to ReportFormat.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArrayList>("never"); // bytes the report must not hold raw
        // A terminal shows the text formats; CSV keeps a field's characters as they are, quoted.
        const QByteArrayList terminal{"\x1b", "\x1f", "\x01", "\r", "\nfirst          passed"};
        const QByteArrayList json{"\x1b", "\x1f", "\x01", "\r", "\nfirst          passed"};
        // The comma in front ties a match to a field that begins with the formula character
        // itself; with a quote in between, the bytes no longer match. In the same way "\na\nfirst"
        // matches the broken name only where no quote opens it.
        const QByteArrayList csv{"\na\nfirst", ",-2.KXP", ",=HYPERLINK", ",+1", ",@me", ",\tx"};
        // U+FFFE and U+FFFF join the list because XML 1.0 has no way to hold them, not even as
        // character references. "&<b>" would be markup that was not escaped.
        const QByteArrayList xml{"\x1b",         "\x1f",         "\x01", "\r",
                                 "\xef\xbf\xbe", "\xef\xbf\xbf", "&<b>", "\nfirst          passed"};
        QTest::newRow("text") << int(ReportFormat::text) << "report/hostile.txt" << terminal;
        QTest::newRow("csv") << int(ReportFormat::csv) << "report/hostile.csv" << csv;
        QTest::newRow("json") << int(ReportFormat::json) << "report/hostile.json" << json;
        QTest::newRow("junit") << int(ReportFormat::junit) << "report/hostile.xml" << xml;
        QTest::newRow("gradescope")
            << int(ReportFormat::gradescope) << "report/hostile.gradescope.json" << json;
        QTest::newRow("tap") << int(ReportFormat::tap) << "report/hostile.tap" << terminal;
        QTest::newRow("gradebook")
            << int(ReportFormat::gradebook) << "report/hostile.gradebook.csv" << csv;
    }
    void formats() {
        QFETCH(int, format);
        QFETCH(QString, fixture);
        QFETCH(QByteArrayList, never);
        const std::vector<ProgramResult> results = hostileResults();
        const std::string report =
            writeReport(results, pointsTask(), "task.toml", static_cast<ReportFormat>(format));
        // The fixture pins the whole report. The search below does not depend on it: a stored
        // report that itself held a raw escape would match here and still fail there.
        QVERIFY(matchesFixture(fixture, report));
        const QByteArray bytes = asBytes(report);
        for (const QByteArray& raw : never) {
            // Percent encoding keeps the failure message readable: an escape byte prints as %1B.
            QVERIFY2(!bytes.contains(raw), raw.toPercentEncoding().constData());
        }
    }

    // Each program's score: the points of the cases it passed, of all the task's points; an error
    // scores nothing and counts once, not as failed cases.
    void scores_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("lines"); // each found whole in the report
        // Alice passes the cases worth 2 and 3, so 5 of 6. The totals count cases for the programs
        // that ran, 2 + 1 passed and 1 + 2 failed, and one error for the third.
        QTest::newRow("text") << int(ReportFormat::text)
                              << QStringList{"alice.KXP  second (hidden)  passed", "alice.KXP  5/6",
                                             "empty.KXP  0/6", "3 passed, 3 failed, 1 error"};
        // The error row leaves the case field empty and sets the task's full 6 points against a
        // score of 0.
        QTest::newRow("csv") << int(ReportFormat::csv)
                             << QStringList{
                                    "alice.KXP,second,passed,3,3,true,",
                                    "alice.KXP,third,failed,0,1,false,",
                                    "empty.KXP,,error,0,6,false,Cannot open file empty.KXP"};
        QTest::newRow("json") << int(ReportFormat::json)
                              << QStringList{"\"errors\": 1,", "\"score\": 5,", "\"max_score\": 6,",
                                             "{\"name\": \"second\", \"result\": \"passed\", "
                                             "\"score\": 3, \"points\": 3, \"hidden\": true, "
                                             "\"reasons\": []}"};
        // Seven tests are three cases for each of two programs plus one entry for the program in
        // error.
        QTest::newRow("junit")
            << int(ReportFormat::junit)
            << QStringList{"<testsuites name=\"Points &amp; hidden &lt;cases&gt;\" tests=\"7\" "
                           "failures=\"3\" errors=\"1\">",
                           "<testsuite name=\"empty.KXP\" tests=\"1\" failures=\"0\" errors=\"1\">",
                           "<property name=\"score\" value=\"5\"/><property name=\"max_score\" "
                           "value=\"6\"/>",
                           "<testcase classname=\"empty.KXP\" name=\"program file\"><error "
                           "message=\"Cannot open file empty.KXP\">"};
        // The totals run over the programs: 5 + 3 + 0 = 8 of 3 × 6 = 18.
        QTest::newRow("gradescope")
            << int(ReportFormat::gradescope)
            << QStringList{"\"score\": 8,", "\"max_score\": 18,",
                           "{\"name\": \"alice.KXP: second\", \"score\": 3, \"max_score\": 3, "
                           "\"status\": \"passed\", \"output\": \"\", \"visibility\": \"hidden\"}",
                           "{\"name\": \"empty.KXP\", \"score\": 0, \"max_score\": 6, \"status\": "
                           "\"failed\", \"output\": \"Cannot open file empty.KXP\", "
                           "\"visibility\": \"visible\"}"};
        // Numbers run on across programs: alice has 1 to 3, bob 4 to 6, and the error takes 7.
        QTest::newRow("tap") << int(ReportFormat::tap)
                             << QStringList{"TAP version 13",
                                            "1..7",
                                            "ok 2 - alice.KXP: second",
                                            "  hidden: true",
                                            "not ok 7 - empty.KXP",
                                            "# Points & hidden <cases>: score 8/18, 3 passed, 3 "
                                            "failed, 1 error"};
        QTest::newRow("gradebook")
            << int(ReportFormat::gradebook)
            << QStringList{"file,score,max,passed,failed,errors", "alice.KXP,5,6,2,1,0",
                           "bob.KXP,3,6,1,2,0", "empty.KXP,0,6,0,0,1"};
    }
    void scores() {
        QFETCH(int, format);
        QFETCH(QStringList, lines);
        const std::vector<ProgramResult> results{
            {"alice.KXP", "", {passed("first"), passed("second"), failed("third", {"r"})}},
            {"bob.KXP", "", {failed("first", {"r"}), passed("second"), failed("third", {"r"})}},
            {"empty.KXP", "Cannot open file empty.KXP", {}},
        };
        const QString report = QString::fromStdString(
            writeReport(results, pointsTask(), "task.toml", static_cast<ReportFormat>(format)));
        // Accepts both line endings, so one comparison serves every format. An expected text must
        // lie within one line, but may be just a part of it.
        const QStringList got = report.split(QRegularExpression("\r?\n"));
        for (const QString& line : lines) {
            bool found = false;
            for (const QString& g : got) {
                found = found || g.contains(line);
            }
            if (!found) {
                // Printed before the check, because QVERIFY2 leaves the function when it fails.
                qWarning("%s", qPrintable(report));
            }
            QVERIFY2(found, qPrintable(line));
        }
    }

    void formatNames() {
        QStringList names;
        // The comparison covers order and count, so adding, renaming or moving an entry in
        // reportFormats fails here until the list is updated.
        for (const auto& [name, format] : reportFormats) {
            names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        }
        QCOMPARE(names,
                 (QStringList{"text", "csv", "json", "junit", "gradescope", "tap", "gradebook"}));
    }
};

// Runs without a GUI application. The .moc include after it is needed because the Q_OBJECT class
// is declared in a source file.
QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
