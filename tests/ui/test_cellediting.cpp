// Editing the memory cells of the real main window: the check on leaving a cell, the commands
// that leave the focus in it, and the Edit menu's Copy and Paste.
#include "modalscript.h"
#include "ui/celledit.h"
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using kestrix::CellEdit;

// QObject has to stay the first base class, as moc requires. The fixture opens and closes the
// program's window, and the tests drive it with keys and clicks, then compare the field, the
// machine's cell behind it and the document's changed mark.
class TestCellEditing : public QObject, protected kestrix::test::WindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedTextIsCompletedOnTab();
    void leavingCorrectCellsWritesNothing();
    void invalidCellIsResetWhenAnotherCellIsClicked();
    void copyTakesTheFocusedCellsSelectionOnly();
    void keysThatLeaveTheCellsAlone_data();
    void keysThatLeaveTheCellsAlone();
    void pasteKeyKeepsTheLimit();

private:
    CellEdit* cell(int i) const;
    QPushButton* runbtn() const;
    std::string machineCell(int i) const { return std::string(form_->machine().cell(i)); }
    // From the Run button, where the focus starts, by Tab to m0: its whole text is selected.
    void tabToFirstCell();

    // Nothing is ever queued on it, so a modal box that comes up is recorded and closed, and
    // cleanup() then fails the test.
    std::unique_ptr<kestrix::test::ModalScript> script_; // answers anything unexpected
    kestrix::TForm1* form_ = nullptr;
};

void TestCellEditing::init() {
    QGuiApplication::clipboard()->clear();
    // Created before the program is shown, so that a box raised during startup cannot block the
    // test.
    script_ = std::make_unique<kestrix::test::ModalScript>();
    showProgram();
    form_ = &window();
    QCOMPARE(QApplication::focusWidget(), runbtn());
}

void TestCellEditing::cleanup() {
    closeProgram();
    // Checked after closeProgram(), so a box raised while closing counts as well.
    QVERIFY(script_->seen().isEmpty());
    script_.reset();
}

CellEdit* TestCellEditing::cell(int i) const {
    // The cells are found by their object names, "m0" for cell 0 and so on.
    auto* c = form_->findChild<CellEdit*>(QStringLiteral("m%1").arg(i));
    Q_ASSERT(c != nullptr);
    return c;
}

QPushButton* TestCellEditing::runbtn() const {
    return form_->findChild<QPushButton*>(QStringLiteral("runbtn"));
}

void TestCellEditing::tabToFirstCell() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Step
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // m0
    QCOMPARE(QApplication::focusWidget(), cell(0));
    QCOMPARE(cell(0)->selectedText(), cell(0)->text());
}

void TestCellEditing::typedTextIsCompletedOnTab() {
    tabToFirstCell();
    // The text is wholly selected after tabToFirstCell(), so the first key replaces the zeros.
    QTest::keyClicks(cell(0), QStringLiteral("101"));
    QCOMPARE(cell(0)->text(), QStringLiteral("101"));
    // The machine already holds the incomplete "101" while the focus is still in the cell. Filling
    // it up to "10100000" waits for the Tab below.
    QCOMPARE(machineCell(0), "101"); // the field is the cell
    QVERIFY(form_->document().changed());

    QTest::keyClick(cell(0), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cell(1));
    QCOMPARE(cell(0)->text(), QStringLiteral("10100000"));
    QCOMPARE(machineCell(0), "10100000");
}

void TestCellEditing::leavingCorrectCellsWritesNothing() {
    // Four exits follow, from cells 0, 1, 0 and 7, and the last goes to a button. Each cell is
    // already correct, so none of the checks may write, or the document would be marked changed.
    tabToFirstCell();
    QTest::keyClick(cell(0), Qt::Key_Tab);
    QTest::keyClick(cell(1), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::mouseClick(cell(7), Qt::LeftButton);
    QTest::mouseClick(runbtn(), Qt::LeftButton);
    QVERIFY(!form_->document().changed());
    for (int i = 0; i < kestrix::cellCount; ++i) {
        QCOMPARE(cell(i)->text(), QStringLiteral("00000000"));
    }
}

void TestCellEditing::invalidCellIsResetWhenAnotherCellIsClicked() {
    tabToFirstCell();
    QTest::keyClicks(cell(0), QStringLiteral("1021"));
    // Leaving by a click runs the same check as Tab: "1021" is filled up to "10210000", then reset
    // because of the 2.
    QTest::mouseClick(cell(1), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), cell(1));
    QCOMPARE(cell(0)->text(), QStringLiteral("00000000"));
    QCOMPARE(machineCell(0), "00000000");
}

void TestCellEditing::copyTakesTheFocusedCellsSelectionOnly() {
    // A known text makes an unwanted copy visible: with no cell focused, or with nothing selected,
    // it has to survive.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(runbtn(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    tabToFirstCell();
    QTest::keyClicks(cell(0), QStringLiteral("0110"));
    QTest::keyClick(cell(0), Qt::Key_C, Qt::ControlModifier); // nothing selected
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    // The caret is after the last typed character, so two steps left select the final "10" of
    // "0110".
    QTest::keyClick(cell(0), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(cell(0), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(cell(0), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10"));
    QCOMPARE(cell(0)->text(), QStringLiteral("0110"));
}

using KeyPresses = QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>;

void TestCellEditing::keysThatLeaveTheCellsAlone_data() {
    // m0 holds "1", typed with the focus left in it, or else loaded with the focus on Run.
    QTest::addColumn<bool>("inCell");
    QTest::addColumn<KeyPresses>("keys");
    // The menu bar takes the focus for its keyboard navigation and gives it back: no cell check.
    QTest::newRow("File menu opened from a cell and closed")
        << true
        << KeyPresses{{Qt::Key_F, Qt::AltModifier},
                      {Qt::Key_Escape, Qt::NoModifier},
                      {Qt::Key_Escape, Qt::NoModifier}};
    QTest::newRow("Ctrl+V with no cell focused")
        << false << KeyPresses{{Qt::Key_V, Qt::ControlModifier}};
}

void TestCellEditing::keysThatLeaveTheCellsAlone() {
    QFETCH(bool, inCell);
    QFETCH(KeyPresses, keys);
    // Eight ones would show up at once in a cell that was pasted into by mistake.
    QGuiApplication::clipboard()->setText(QStringLiteral("11111111"));
    if (inCell) {
        tabToFirstCell();
        QTest::keyClicks(cell(0), QStringLiteral("1"));
    } else {
        // A program whose cell 0 holds "1", opened, so that nothing is marked changed yet.
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("one.KXP")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The last eight lines are the cells, so the second "1" is cell 0.
        file.write("Kestrix : CPU : MS Contents\r\n1\r\n1\r\n00000000\r\n00000000\r\n00000000\r\n"
                   "00000000\r\n00000000\r\n00000000\r\n00000000");
        // Closing flushes the text to disk before openFile() reads it. The folder is deleted at
        // the end of this block, so the file has to be opened within it.
        file.close();
        form_->document().openFile(file.fileName());
        QVERIFY(!form_->document().changed());
    }
    QWidget* focus = QApplication::focusWidget();
    // True if "1" was typed and false if it was loaded, so the keys are judged by whether this
    // value stays the same.
    const bool changed = form_->document().changed();
    for (const auto& [key, modifiers] : keys) {
        // A key goes to the open menu if there is one, as the keyboard's keys do.
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup != nullptr ? popup : QApplication::focusWidget(), key, modifiers);
    }
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(QApplication::focusWidget(), focus);
    // The short text is the evidence: a cell check would have filled it up to "10000000".
    QCOMPARE(cell(0)->text(), QStringLiteral("1"));
    for (int i = 1; i < kestrix::cellCount; ++i) {
        QCOMPARE(cell(i)->text(), QStringLiteral("00000000"));
    }
    QCOMPARE(form_->document().changed(), changed);
}

void TestCellEditing::pasteKeyKeepsTheLimit() {
    QGuiApplication::clipboard()->setText(QStringLiteral("1111000011"));
    tabToFirstCell();
    // The zeros are wholly selected, so the paste replaces them and takes the first eight of the
    // ten characters.
    QTest::keyClick(cell(0), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(cell(0)->text(), QStringLiteral("11110000"));
    QCOMPARE(machineCell(0), "11110000");
    QVERIFY(form_->document().changed());

    // The first paste left no selection and no room, so this one must change nothing.
    QTest::keyClick(cell(0), Qt::Key_V, Qt::ControlModifier); // full, nothing selected
    QCOMPARE(cell(0)->text(), QStringLiteral("11110000"));
    QCOMPARE(QApplication::focusWidget(), cell(0));
}

QTEST_MAIN(TestCellEditing)
#include "test_cellediting.moc"
