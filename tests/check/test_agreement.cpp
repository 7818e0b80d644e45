// The checker and the window run the same programs to the same machine: a set of programs runs
// through kestrix-check's run and through the main window's Run button, on the offscreen
// platform, and every register and cell the window shows must equal the checker's.
#include "../ui/modalscript.h"
#include "../ui/windowfixture.h"
#include "check/runner.h"
#include "check/taskfile.h"
#include "cpu/registers.h"
#include "files/programfile.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kestrix;
using kestrix::test::ModalScript;

namespace {

QString latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

class TestAgreement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(home_.isValid()); }

    void sameMachine_data() {
        QTest::addColumn<QStringList>("cells");
        const QDir examples(QStringLiteral(KESTRIX_EXAMPLES));
        for (const QString& name : examples.entryList({"*.KXP"}, QDir::Files)) {
            QStringList cells;
            for (const WordText& cell : readProgram(examples.filePath(name))) {
                cells << latin1(cell);
            }
            QTest::newRow(qPrintable("example " + name)) << cells;
        }
        QTest::newRow("division by zero")
            << QStringList{"00000111", "01010110", "11110000", "", "", "", "00000000", "00001001"};
        QTest::newRow("short and empty texts")
            << QStringList{"0000", "0110", "", "1", "00100111", "11110000", "", "101"};
        QTest::newRow("a store into a cell holding its text")
            << QStringList{"00000111", "00100111", "11110000", "", "", "", "", "00000101"};
        // Programs drawn from every instruction with addresses in and out of the store, so that
        // all four endings come up; the seed keeps the set the same from run to run.
        QRandomGenerator random(1207);
        const QStringList codes{"0000", "0001", "0010", "0011", "0100", "0101",
                                "1001", "1010", "1011", "1100", "1111", "0110"};
        for (int p = 0; p < 40; ++p) {
            QStringList cells;
            for (int c = 0; c < cellCount; ++c) {
                const QString code = codes.at(static_cast<int>(random.bounded(codes.size())));
                const int address = static_cast<int>(random.bounded(p % 4 == 0 ? 10 : 8));
                cells << code + QString::number(address, 2).rightJustified(4, '0');
            }
            QTest::newRow(qPrintable(QString("generated %1: %2").arg(p).arg(cells.join(' '))))
                << cells;
        }
    }
    void sameMachine() {
        QFETCH(QStringList, cells);
        ProgramCells program;
        for (int i = 0; i < cellCount; ++i) {
            program[static_cast<std::size_t>(i)] = cells.at(i).toStdString();
        }
        const RunOutcome checked = runCells(program);

        auto window = std::make_unique<TForm1>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < cellCount; ++i) {
            window->machine().setCell(i, program[static_cast<std::size_t>(i)]);
        }
        // A crash shows its text and closes the window; a division by zero shows the error
        // report. Either box is answered with OK.
        ModalScript script;
        const bool boxExpected =
            checked.end == RunEnd::crash || checked.end == RunEnd::divisionError;
        if (boxExpected) {
            script.then(ModalScript::click(QMessageBox::Ok));
        }
        auto* run = window->findChild<QPushButton*>("runbtn");
        QVERIFY(run != nullptr);
        // Inside the event loop, as the program runs: the crash routine ends that loop itself.
        QTimer::singleShot(0, qApp, [run] {
            QTest::mouseClick(run, Qt::LeftButton);
            QCoreApplication::exit(0);
        });
        QApplication::exec();

        QCOMPARE(script.pending(), 0);
        QCOMPARE(script.seen().size(), boxExpected ? 1 : 0);
        if (checked.end == RunEnd::crash) {
            QVERIFY(script.seen().front().text.contains(latin1(checked.message)));
            QVERIFY(!window->isVisible());
        }
        for (int r = 0; r < registerCount; ++r) {
            const std::string_view name = registerKey(static_cast<Register>(r));
            auto* field = window->findChild<QLabel*>(latin1(name));
            QVERIFY(field != nullptr);
            QCOMPARE(field->text(), latin1(checked.registers[static_cast<std::size_t>(r)]));
            QCOMPARE(latin1(window->machine().reg(static_cast<Register>(r))), field->text());
        }
        for (int i = 0; i < cellCount; ++i) {
            auto* field = window->findChild<QLineEdit*>(QString("m%1").arg(i));
            QVERIFY(field != nullptr);
            QCOMPARE(field->text(), latin1(checked.cells[static_cast<std::size_t>(i)]));
            QCOMPARE(latin1(window->machine().cell(i)), field->text());
        }
    }

private:
    test::ScratchHome home_; // the crash routine saves a program that has no file there
};

QTEST_MAIN(TestAgreement)
#include "test_agreement.moc"
