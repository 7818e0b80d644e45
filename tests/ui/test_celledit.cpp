// The memory cell field, the cell check and the focus watcher, in a small window of their own.
#include "cpu/cellcheck.h"
#include "cpu/machine.h"
#include "modalscript.h"
#include "ui/celledit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <array>
#include <memory>

using kestrix::CellEdit;
using kestrix::CellExitWatcher;
using kestrix::MachineState;

namespace {

constexpr int cells = 3;

// A button, three cells in focus order after it, the Edit shortcuts acting on the focused cell,
// and the watcher counting the checks.
struct CellWindow {
    // Declared first because the members below are built as its children and need it constructed.
    // It also deletes them, so the raw pointers need no cleanup.
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Run"), &window);
    std::array<CellEdit*, cells> cell{};
    QAction* copy = new QAction(QStringLiteral("Copy"), &window);
    QAction* paste = new QAction(QStringLiteral("Paste"), &window);
    int checks = 0;
    // Stays -1 until the button is clicked, which tells "never clicked" from "clicked after 0
    // checks".
    int checksSeenByButton = -1;

    CellWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        for (CellEdit*& c : cell) {
            // Qt's default tab order follows the order of creation: the button was made by its
            // member initialiser, so it comes before the cells.
            c = new CellEdit(&window);
            c->showText(QStringLiteral("00000000"));
            layout->addWidget(c);
        }
        new CellExitWatcher(&window, cell, [this] { ++checks; });
        // Copies the count at the moment the command runs, so a test can tell whether the check
        // came before it.
        QObject::connect(button, &QPushButton::clicked, [this] { checksSeenByButton = checks; });
        copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
        QObject::connect(copy, &QAction::triggered, [this] {
            if (CellEdit* c = focusedCell()) {
                c->copy();
            }
        });
        QObject::connect(paste, &QAction::triggered, [this] {
            if (CellEdit* c = focusedCell()) {
                c->pasteLimited();
            }
        });
        // A shortcut works only once its action is attached to a widget. The default context is
        // the whole window, so the keys trigger the actions whichever child has the focus, unless
        // that child claims them first.
        window.addAction(copy);
        window.addAction(paste);
    }

    CellEdit* focusedCell() const {
        for (CellEdit* c : cell) {
            if (c->hasFocus()) {
                return c;
            }
        }
        return nullptr;
    }
};

QStringList texts(const MachineState& state) {
    QStringList out;
    for (int i = 0; i < kestrix::cellCount; ++i) {
        // Latin-1 turns each byte into one character, so odd bytes in a cell still compare
        // exactly.
        out << QString::fromLatin1(state.cell(i));
    }
    return out;
}

// Eight cells holding "00000000" except where `changes` says otherwise.
QStringList cellTexts(std::initializer_list<std::pair<int, const char*>> changes) {
    QStringList out(kestrix::cellCount, QStringLiteral("00000000"));
    for (const auto& [i, text] : changes) {
        out[i] = QString::fromLatin1(text);
    }
    return out;
}

} // namespace

class TestCellEdit : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row of a _data
    // table, so each row starts with a new window, zero checks and an empty clipboard.
    void init();
    void cleanup();

    void checkCells_data();
    void checkCells();

    void typingStopsAtTheLimit();
    void typingKeepsTheLimit_data();
    void typingKeepsTheLimit();
    void longShownTextStaysWholeAndOnlyShrinks();
    void pasteLimited_data();
    void pasteLimited();
    void copyAndPasteKeysGoToTheWindow();
    void contextMenuPasteKeepsTheLimit();
    void watcherChecksWhenFocusMovesWithinTheWindow();
    void watcherIgnoresModalBoxesAndCommandsThatKeepTheFocus();
    void selectionShowsOnlyWithTheFocus();

private:
    void showWindow();
    std::unique_ptr<CellWindow> w_;
};

void TestCellEdit::init() {
    // The clipboard belongs to the application and outlives the window, so text left by an earlier
    // test has to be removed here.
    QGuiApplication::clipboard()->clear();
    w_ = std::make_unique<CellWindow>();
}

void TestCellEdit::cleanup() {
    w_.reset();
}

// Focus assertions need an active window, hence the wait. The focus then starts on the button, so
// the first move into a cell leaves no cell and the check count is still 0 afterwards.
void TestCellEdit::showWindow() {
    w_->window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w_->window));
    w_->button->setFocus();
    QCOMPARE(QApplication::focusWidget(), w_->button);
}

void TestCellEdit::checkCells_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QList<int>>("notified"); // the cells written, in order

    // The rows pin down two passes. Texts shorter than eight are first filled with zeros on the
    // right, then the first eight characters of each cell are validated, and a character other
    // than 0 or 1 resets the whole cell to "00000000". Each write notifies once, so the third
    // column shows which passes touched a cell.
    QTest::newRow("typed 101 becomes the high-order bits")
        << cellTexts({{0, "101"}}) << cellTexts({{0, "10100000"}}) << QList<int>{0};
    // Two writes to the same cell: "1021" is filled up to "10210000", then the 2 resets it.
    QTest::newRow("1021 completed, then reset")
        << cellTexts({{0, "1021"}}) << cellTexts({}) << QList<int>{0, 0};
    QTest::newRow("loaded 01x01 in m5 reset")
        << cellTexts({{5, "01x01"}}) << cellTexts({}) << QList<int>{5, 5};
    QTest::newRow("emptied cell completed")
        << cellTexts({{3, ""}}) << cellTexts({}) << QList<int>{3};
    // Nothing is written, because the text is not shorter than eight and its first eight
    // characters, "01100101", are valid. The rest is not cut off.
    QTest::newRow("thirteen characters of 0 and 1 kept whole")
        << cellTexts({{2, "0110010111010"}}) << cellTexts({{2, "0110010111010"}}) << QList<int>{};
    QTest::newRow("characters past the eighth never examined")
        << cellTexts({{7, "11110000x?z"}}) << cellTexts({{7, "11110000x?z"}}) << QList<int>{};
    // The x is at index 7, the last one examined. The text needs no filling, so the reset is the
    // single write.
    QTest::newRow("bad eighth character of a long text resets it")
        << cellTexts({{1, "1111000x1111"}}) << cellTexts({}) << QList<int>{1};
    QTest::newRow("correct texts written not at all")
        << cellTexts({{0, "01100101"}, {7, "11111111"}})
        << cellTexts({{0, "01100101"}, {7, "11111111"}}) << QList<int>{};
    // The first pass writes 0, 1 and 4, giving "1x000000", "10000000" and "0 000000". The second
    // finds the x and the space, both at index 1, and resets 0 and then 4. Validating each cell
    // straight after filling it would notify 0, 0, 1, 4, 4 instead.
    QTest::newRow("all cells completed before any is validated")
        << cellTexts({{0, "1x"}, {1, "1"}, {4, "0 "}}) << cellTexts({{1, "10000000"}})
        << QList<int>{0, 1, 4, 0, 4};
    // Cell 6 becomes "20000000" and fails at index 0, while the a in cell 0 is at index 7. The
    // reset of 6 therefore comes before that of 0, although 0 is the lower cell; going cell by
    // cell would give 6, 0, 6.
    QTest::newRow("validation goes position by position across the cells")
        << cellTexts({{0, "0000000a"}, {6, "2"}}) << cellTexts({}) << QList<int>{6, 6, 0};
}

void TestCellEdit::checkCells() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, notified);

    MachineState state;
    for (int i = 0; i < kestrix::cellCount; ++i) {
        state.setCell(i, before[i].toLatin1().toStdString());
    }
    QList<int> written;
    // Subscribing after the setup loop keeps the setCell() calls above out of the list, so it
    // holds just what checkCells() writes.
    const auto subscription = state.onCellChanged([&](int cell) { written << cell; });
    kestrix::checkCells(state);
    QCOMPARE(texts(state), after);
    QCOMPARE(written, notified);
}

void TestCellEdit::typingStopsAtTheLimit() {
    showWindow();
    CellEdit* c = w_->cell[0];
    c->showText(QString());
    QSignalSpy edited(c, &CellEdit::cellEdited);
    QTest::mouseClick(c, Qt::LeftButton);
    QTest::keyClicks(c, QStringLiteral("1010101011x"));
    QCOMPARE(c->text(), QStringLiteral("10101010"));
    // Eleven keys are sent and eight accepted. Each accepted key signals once, and the three
    // refused ones, the x among them, signal nothing.
    QCOMPARE(edited.count(), 8);
    QCOMPARE(edited.last().at(0).toString(), QStringLiteral("10101010"));
    // Any character is taken up to the limit; the check sorts them out later.
    QTest::keyClick(c, Qt::Key_Backspace);
    QTest::keyClick(c, Qt::Key_Z);
    QCOMPARE(c->text(), QStringLiteral("1010101z"));
}

void TestCellEdit::typingKeepsTheLimit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength"); // 0: the caret stands at selectionStart
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("full cell without a selection takes nothing") << "01100101" << 8 << 0 << "1"
                                                                 << "01100101";
    // Removing three characters at index 2 leaves "01" and "101"; the typed 1 goes between them.
    // The limit counts what is left after the selection is gone, so a full cell can still be typed
    // over.
    QTest::newRow("typed character replaces the selection") << "01100101" << 2 << 3 << "1"
                                                            << "011101";
    QTest::newRow("empty cell takes eight of ten") << "" << 0 << 0 << "1010101011"
                                                   << "10101010";
    // A longer text that the program showed: the selection goes, then nothing past eight.
    QTest::newRow("long text with three selected only loses them")
        << "0101010101010" << 2 << 3 << "1"
        << "0110101010";
    QTest::newRow("long text wholly selected takes what is typed")
        << "0101010101010" << 0 << 13 << "111"
        << "111";
    // Seven characters, "0101010", remain with the caret in front. The first 1 makes eight, and
    // the second is refused.
    QTest::newRow("long text cut to seven by the selection takes one")
        << "0101010101010" << 0 << 6 << "11"
        << "10101010";
    // A character a program file cannot hold is not typed; Latin-1 ones are.
    const QString euro(QChar(0x20ac));
    QTest::newRow("a euro sign is not typed") << "0101" << 4 << 0 << euro << "0101";
    // A refused character must leave the text as it was, so it has to be filtered out before the
    // selection is deleted. Otherwise this row would end as "01101".
    QTest::newRow("a euro sign keeps the selection") << "01100101" << 2 << 3 << euro << "01100101";
    QTest::newRow("only the digits around a euro sign") << "" << 0 << 0 << "1" + euro + "0"
                                                        << "10";
    QTest::newRow("a euro sign at the limit keeps the selection")
        << "01100101" << 0 << 8 << euro << "01100101";
    QTest::newRow("a Latin-1 letter is typed")
        << "1" << 1 << 0 << QStringLiteral("\u00e9") << QStringLiteral("1\u00e9");
}

void TestCellEdit::typingKeepsTheLimit() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    showWindow();
    CellEdit* c = w_->cell[0];
    c->showText(text);
    // The click gives the cell the focus and moves the caret, so it has to come before the
    // selection or caret position is set.
    QTest::mouseClick(c, Qt::LeftButton);
    if (selectionLength > 0) {
        c->setSelection(selectionStart, selectionLength);
    } else {
        c->setCursorPosition(selectionStart);
    }
    QSignalSpy edited(c, &CellEdit::cellEdited);
    for (const QChar ch : typed) {
        // A key the keyboard layout gives a character that is not ASCII (AltGr+E) has no
        // key code of its own, only its text.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(c, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, c, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    QCOMPARE(c->text(), expected);
    // Signals are expected exactly when the text ends up different. Their number is not compared,
    // because several typed characters can signal several times.
    QCOMPARE(edited.isEmpty(), expected == text);
    if (!edited.isEmpty()) {
        QCOMPARE(edited.last().at(0).toString(), expected);
    }
}

void TestCellEdit::longShownTextStaysWholeAndOnlyShrinks() {
    showWindow();
    CellEdit* c = w_->cell[1];
    const QString loaded = QStringLiteral("0101010101010");
    QSignalSpy edited(c, &CellEdit::cellEdited);
    c->showText(loaded);
    QCOMPARE(c->text(), loaded);
    QCOMPARE(c->displayText(), loaded);
    // Text set by the program is not an edit, so showText() stays silent.
    QCOMPARE(edited.count(), 0);

    QTest::mouseClick(c, Qt::LeftButton);
    QTest::keyClick(c, Qt::Key_End);
    QTest::keyClick(c, Qt::Key_1);
    QCOMPARE(c->text(), loaded);
    QTest::keyClick(c, Qt::Key_Backspace);
    QCOMPARE(c->text(), loaded.left(12));
    QCOMPARE(edited.count(), 1);
    // Twelve characters are still over the limit, so one deletion does not make room for one key.
    QTest::keyClick(c, Qt::Key_1);
    QCOMPARE(c->text(), loaded.left(12));
    // Undo may bring the longer text back; the limit holds again right after.
    QTest::keyClick(c, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(c->text(), loaded);
    QTest::keyClick(c, Qt::Key_0);
    QCOMPARE(c->text(), loaded);
    // Typing over a selection that shrinks the text is fine.
    QTest::keyClick(c, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(c, Qt::Key_1);
    QCOMPARE(c->text(), QStringLiteral("1"));
}

void TestCellEdit::pasteLimited_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength"); // 0: the caret stands at selectionStart
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole text selected is replaced") << "01100101" << 0 << 8 << "11110000"
                                                     << "11110000";
    QTest::newRow("full cell without a selection takes nothing")
        << "01100101" << 8 << 0 << "11110000"
        << "01100101";
    QTest::newRow("empty cell takes the first eight of ten") << "" << 0 << 0 << "1111000011"
                                                             << "11110000";
    // Three characters leave room for five, so five of the seven ones go in after the first 0: "0"
    // + "11111" + "00".
    QTest::newRow("inserted at the caret as far as it fits") << "000" << 1 << 0 << "1111111"
                                                             << "01111100";
    // Five characters remain once the selection is gone, which leaves room for three of the four
    // ones: "00" + "111" + "000".
    QTest::newRow("selection in the middle replaced and cut") << "00000000" << 2 << 3 << "1111"
                                                              << "00111000";
    // The paste ends at the line break, so the second line is lost even though there is room for
    // it.
    QTest::newRow("first line only") << "" << 0 << 0 << "101\r\n111"
                                     << "101";
    // With nothing to insert, the paste must not delete the selection either.
    QTest::newRow("empty clipboard keeps the selection") << "0101" << 0 << 4 << ""
                                                         << "0101";
    // A longer text that the program showed: the selection goes, then nothing past eight.
    QTest::newRow("long text wholly selected takes eight of sixteen")
        << "0101010101010" << 0 << 13 << "1111000011110000"
        << "11110000";
    QTest::newRow("long text with three selected only loses them")
        << "0101010101010" << 2 << 3 << "111"
        << "0110101010";
    QTest::newRow("long text cut to seven by the selection takes one")
        << "0101010101010" << 0 << 6 << "111"
        << "10101010";
    // What a program file cannot hold is left out, and the rest pasted as far as it fits.
    const QString euro(QChar(0x20ac));
    QTest::newRow("a euro sign is left out") << "" << 0 << 0 << "1" + euro + "01"
                                             << "101";
    QTest::newRow("euro signs alone keep the selection")
        << "0101" << 0 << 4 << euro + euro << "0101";
    // The order of filtering and cutting shows here. Without the euro sign the text is
    // "111100001", and its first eight characters fit. Cutting to eight first and filtering
    // afterwards would give just seven, "1111000".
    QTest::newRow("the eight that fit once the euro sign is out")
        << "" << 0 << 0 << "1111" + euro + "00001"
        << "11110000";
    QTest::newRow("a Latin-1 letter is pasted")
        << "" << 0 << 0 << QStringLiteral("1\u00e90") << QStringLiteral("1\u00e90");
}

void TestCellEdit::pasteLimited() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    // The window is not shown here: pasteLimited() is called directly and needs no focus, unlike
    // the shortcut in the next test.
    CellEdit* c = w_->cell[0];
    c->showText(text);
    if (selectionLength > 0) {
        c->setSelection(selectionStart, selectionLength);
    } else {
        c->setCursorPosition(selectionStart);
    }
    QGuiApplication::clipboard()->setText(clipboard);
    QSignalSpy edited(c, &CellEdit::cellEdited);
    c->pasteLimited();
    QCOMPARE(c->text(), expected);
    // Replacing a selection both removes and inserts text, but must be reported as one edit. A
    // paste that changes nothing reports none.
    QCOMPARE(edited.count(), expected == text ? 0 : 1);
}

void TestCellEdit::copyAndPasteKeysGoToTheWindow() {
    showWindow();
    CellEdit* c = w_->cell[2];
    QSignalSpy copies(w_->copy, &QAction::triggered);
    QSignalSpy pastes(w_->paste, &QAction::triggered);
    c->showText(QStringLiteral("01100101"));
    QTest::mouseClick(c, Qt::LeftButton);
    c->setSelection(0, 3);
    QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
    // A plain QLineEdit claims Ctrl+C for itself while it has the focus. One trigger shows that
    // the cell leaves the key to the window's action.
    QCOMPARE(copies.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("011"));

    QGuiApplication::clipboard()->setText(QStringLiteral("1111111111"));
    c->setSelection(0, 2);
    QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pastes.count(), 1);
    // Six characters remain after the two selected ones are removed, so two of the ten ones fit in
    // front of "100101".
    QCOMPARE(c->text(), QStringLiteral("11100101"));

    // With the focus on the button the commands find no cell and do nothing.
    QTest::mouseClick(w_->button, Qt::LeftButton);
    QTest::keyClick(w_->button, Qt::Key_C, Qt::ControlModifier);
    // The action does trigger a second time; the unchanged clipboard below shows that it found no
    // focused cell.
    QCOMPARE(copies.count(), 2);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1111111111"));
}

void TestCellEdit::contextMenuPasteKeepsTheLimit() {
    showWindow();
    CellEdit* c = w_->cell[0];
    c->showText(QStringLiteral("000000"));
    QTest::mouseClick(c, Qt::LeftButton);
    QTest::keyClick(c, Qt::Key_End);
    // Filled before the menu opens, since a line edit's standard menu disables Paste while the
    // clipboard holds no text.
    QGuiApplication::clipboard()->setText(QStringLiteral("1111"));
    QSignalSpy edited(c, &CellEdit::cellEdited);

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                c->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(c, &menuEvent);
    QMenu* menu = nullptr;
    // The assignment is inside the condition so that each retry looks the popup up again until the
    // menu has appeared.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QTest::keyClick(menu, Qt::Key_P); // &Paste
    QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    // Six characters and the caret at the end leave room for two of the four ones.
    QCOMPARE(c->text(), QStringLiteral("00000011"));
    QCOMPARE(edited.count(), 1);
}

void TestCellEdit::watcherChecksWhenFocusMovesWithinTheWindow() {
    showWindow();
    auto& cell = w_->cell;
    // A point near the left edge puts the caret before the first character. The two checks at the
    // end of this block rely on that, and show that a click, unlike Tab, does not select the text.
    QTest::mouseClick(cell[0], Qt::LeftButton, Qt::NoModifier, QPoint(3, cell[0]->height() / 2));
    QCOMPARE(w_->checks, 0); // left the button, not a cell
    QVERIFY(!cell[0]->hasSelectedText());
    QCOMPARE(cell[0]->cursorPosition(), 0);

    QTest::keyClick(cell[0], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cell[1]);
    QCOMPARE(w_->checks, 1);
    QCOMPARE(cell[1]->selectedText(), cell[1]->text());

    QTest::keyClick(cell[1], Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), cell[0]);
    QCOMPARE(w_->checks, 2);

    QTest::mouseClick(cell[2], Qt::LeftButton);
    QCOMPARE(w_->checks, 3);

    // The button takes the focus on the press, so the check comes before its command.
    QTest::mouseClick(w_->button, Qt::LeftButton);
    QCOMPARE(w_->checks, 4);
    // Equal to the total, so the check for leaving the cell had already run when the button's
    // command did.
    QCOMPARE(w_->checksSeenByButton, 4);
}

void TestCellEdit::watcherIgnoresModalBoxesAndCommandsThatKeepTheFocus() {
    showWindow();
    CellEdit* c = w_->cell[1];
    QTest::mouseClick(c, Qt::LeftButton);
    QSignalSpy returns(c, &QLineEdit::returnPressed);
    QTest::keyClick(c, Qt::Key_Return);
    QTest::keyClick(c, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(returns.count(), 1);

    // The script must be ready before the box opens, because QMessageBox::information() does not
    // return until the box is answered.
    kestrix::test::ModalScript script;
    bool focusWentToTheBox = false;
    script.then([&](QWidget* modal) {
        const QWidget* focus = QApplication::focusWidget();
        // Noted in a flag and verified later, since a failing QVERIFY in the lambda would leave
        // just the lambda and not the test. Without this proof that the focus really moved to the
        // box, the zero checks below would mean little.
        focusWentToTheBox = focus != nullptr && focus->window() == modal;
        kestrix::test::ModalScript::click(QMessageBox::Ok)(modal);
    });
    QMessageBox::information(&w_->window, QStringLiteral("Kestrix : CPU"), QStringLiteral("Step"));
    QVERIFY(focusWentToTheBox);
    // The desktop gives the activation back to the window; the offscreen platform needs telling.
    w_->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w_->window));
    QCOMPARE(QApplication::focusWidget(), c);
    QCOMPARE(w_->checks, 0);

    // Leaving the cell afterwards is a change again.
    QTest::keyClick(c, Qt::Key_Tab);
    QCOMPARE(w_->checks, 1);
}

void TestCellEdit::selectionShowsOnlyWithTheFocus() {
    showWindow();
    CellEdit* c = w_->cell[0];
    // Tab moves from the button to the first cell and selects its whole text, so there is a
    // highlight to look for.
    QTest::keyClick(w_->button, Qt::Key_Tab);
    QCOMPARE(c->selectedText(), c->text());
    const QRgb highlight = c->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // Renders the cell to an image and looks for one pixel of exactly the active highlight colour.
    // This tests what is painted, which selectedText() cannot tell.
    const auto showsHighlight = [c, highlight] {
        const QImage image = c->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == highlight) {
                    return true;
                }
            }
        }
        return false;
    };
    QVERIFY(showsHighlight());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(c->selectedText(), c->text()); // kept, for when the window is back
    QVERIFY(!showsHighlight());
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT macro has to be
// included at the end of this same file.
QTEST_MAIN(TestCellEdit)
#include "test_celledit.moc"
