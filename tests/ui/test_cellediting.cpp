// Editing the memory cells of the real main window: the check on leaving a cell, the commands
// that leave the focus in it, and the Edit menu's Copy and Paste.
#include "modalscript.h"
#include "ui/celledit.h"
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <memory>

using kestrix::CellEdit;
using kestrix::Register;

class TestCellEditing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedTextIsCompletedOnTab();
    void leavingCorrectCellsWritesNothing();
    void invalidCellIsResetWhenAnotherCellIsClicked();
    void enterRunsWithTheCellAsTyped();
    void clickOnRunChecksTheCellsFirst();
    void copyTakesTheFocusedCellsSelectionOnly();
    void pasteKeyKeepsTheLimit();

private:
    CellEdit* cell(int i) const;
    QPushButton* runbtn() const;
    std::string machineCell(int i) const { return std::string(form_->machine().cell(i)); }
    // From the Run button, where the focus starts, by Tab to m0: its whole text is selected.
    void tabToFirstCell();

    std::unique_ptr<kestrix::test::ModalScript> script_; // answers anything unexpected
    std::unique_ptr<kestrix::Program> program_;
    kestrix::TForm1* form_ = nullptr;
};

void TestCellEditing::init() {
    QGuiApplication::clipboard()->clear();
    script_ = std::make_unique<kestrix::test::ModalScript>();
    program_ = std::make_unique<kestrix::Program>();
    form_ = &program_->mainWindow();
    program_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QCOMPARE(QApplication::focusWidget(), runbtn());
}

void TestCellEditing::cleanup() {
    program_.reset();
    QVERIFY(script_->seen().isEmpty());
    script_.reset();
}

CellEdit* TestCellEditing::cell(int i) const {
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
    QTest::keyClicks(cell(0), QStringLiteral("101"));
    QCOMPARE(cell(0)->text(), QStringLiteral("101"));
    QCOMPARE(machineCell(0), "101"); // the field is the cell
    QVERIFY(form_->document().changed());

    QTest::keyClick(cell(0), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cell(1));
    QCOMPARE(cell(0)->text(), QStringLiteral("10100000"));
    QCOMPARE(machineCell(0), "10100000");
}

void TestCellEditing::leavingCorrectCellsWritesNothing() {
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
    QTest::mouseClick(cell(1), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), cell(1));
    QCOMPARE(cell(0)->text(), QStringLiteral("00000000"));
    QCOMPARE(machineCell(0), "00000000");
}

void TestCellEditing::enterRunsWithTheCellAsTyped() {
    // m0 "11" is no instruction; the seven LOADs from address 0 that follow bring it to ACCU1.
    tabToFirstCell();
    QTest::keyClicks(cell(0), QStringLiteral("11"));
    QTest::keyClick(cell(0), Qt::Key_Return);
    QCOMPARE(form_->machine().reg(Register::accu1), "11");
    QCOMPARE(QApplication::focusWidget(), cell(0));
    QCOMPARE(cell(0)->text(), QStringLiteral("11"));

    QTest::keyClick(cell(0), Qt::Key_Tab);
    QCOMPARE(cell(0)->text(), QStringLiteral("11000000"));
}

void TestCellEditing::clickOnRunChecksTheCellsFirst() {
    tabToFirstCell();
    QTest::keyClicks(cell(0), QStringLiteral("11"));
    QTest::mouseClick(runbtn(), Qt::LeftButton);
    QCOMPARE(form_->machine().reg(Register::accu1), "11000000");
    QCOMPARE(cell(0)->text(), QStringLiteral("11000000"));
}

void TestCellEditing::copyTakesTheFocusedCellsSelectionOnly() {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(runbtn(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

    tabToFirstCell();
    QTest::keyClicks(cell(0), QStringLiteral("0110"));
    QTest::keyClick(cell(0), Qt::Key_C, Qt::ControlModifier); // nothing selected
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QTest::keyClick(cell(0), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(cell(0), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(cell(0), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10"));
    QCOMPARE(cell(0)->text(), QStringLiteral("0110"));
}

void TestCellEditing::pasteKeyKeepsTheLimit() {
    QGuiApplication::clipboard()->setText(QStringLiteral("1111000011"));
    tabToFirstCell();
    QTest::keyClick(cell(0), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(cell(0)->text(), QStringLiteral("11110000"));
    QCOMPARE(machineCell(0), "11110000");
    QVERIFY(form_->document().changed());

    QTest::keyClick(cell(0), Qt::Key_V, Qt::ControlModifier); // full, nothing selected
    QCOMPARE(cell(0)->text(), QStringLiteral("11110000"));
    QCOMPARE(QApplication::focusWidget(), cell(0));
}

QTEST_MAIN(TestCellEditing)
#include "test_cellediting.moc"
