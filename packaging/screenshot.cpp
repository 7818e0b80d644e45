// Draws the real main window, after a learner has typed the adding program and pressed Run, and
// saves it as a PNG: the README's screenshot (scripts/screenshot.sh runs it on the offscreen
// platform). Given a second file, it also saves the Trace window after that run and a Step run
// of the same program: the manual's picture of the trace table. Given a third, it saves the main
// window once more with View > Colour-Blind Safe Paths on: the manual's picture of the switch.
// Given a fourth, it saves the Practice window on the same program, its second instruction
// predicted with one field wrong and checked: the manual's picture of the practice.
#include "ui/mainwindow.h"
#include "ui/practicewindow.h"
#include "ui/program.h"
#include "ui/tracewindow.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdio>

namespace {

// Types a word into a memory cell as the keyboard would, over the cell's whole text.
void typeInto(QLineEdit& cell, const QString& word) {
    cell.setFocus(Qt::MouseFocusReason);
    cell.selectAll();
    for (const QChar digit : word) {
        const int key = Qt::Key_0 + digit.digitValue();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(digit));
        QCoreApplication::sendEvent(&cell, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(digit));
        QCoreApplication::sendEvent(&cell, &release);
    }
}

// Enter, as the learner presses it in the Practice window: Check, then Next.
void pressEnter(QWidget& window) {
    QWidget* focus = window.focusWidget() != nullptr ? window.focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &release);
}

// Types a prediction into the Practice window's boxes, ACCU1 first.
bool predict(QWidget& practice, const std::array<const char*, 4>& texts) {
    constexpr std::array<const char*, 4> boxes{"predict_accu1", "predict_pc", "predict_cell",
                                               "predict_cell_text"};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        auto* box = practice.findChild<QLineEdit*>(QString::fromLatin1(boxes.at(i)));
        if (box == nullptr) {
            return false;
        }
        typeInto(*box, QString::fromLatin1(texts.at(i)));
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [TRACE.png [SAFEPATHS.png [PRACTICE.png]]]\n",
                     argv[0]);
        return 2;
    }
    kestrix::Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();

    auto* run = window.findChild<QPushButton*>(QStringLiteral("runbtn"));
    if (run == nullptr) {
        std::fprintf(stderr, "the main window has no Run button\n");
        return 1;
    }
    // Load 3 from cell 6, add 4 from cell 7, store the sum in cell 5, stop.
    constexpr std::array<const char*, 8> words{"00000110", "00010111", "00100101", "11110000",
                                               "00000000", "00000000", "00000011", "00000100"};
    for (std::size_t i = 0; i < words.size(); ++i) {
        auto* cell = window.findChild<QLineEdit*>(QStringLiteral("m%1").arg(i));
        if (cell == nullptr) {
            std::fprintf(stderr, "the main window has no cell m%zu\n", i);
            return 1;
        }
        typeInto(*cell, QString::fromLatin1(words.at(i)));
    }
    // As a click on Run: the focus moves to the button, then the run.
    run->setFocus(Qt::MouseFocusReason);
    run->click();
    QCoreApplication::processEvents();

    if (!window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc >= 3) {
        // A Step run of the same program: each step message is answered as the user's OK would.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->accept();
            }
        });
        answer.start(1);
        auto* step = window.findChild<QPushButton*>(QStringLiteral("stepbtn"));
        step->setFocus(Qt::MouseFocusReason);
        step->click();
        answer.stop();
        kestrix::TraceWindow& trace = window.traceWindow();
        trace.showTrace(window);
        // Every column, though wider than the offscreen screen, and no empty rows below the runs.
        trace.resize(trace.sizeHint().width(), 260);
        QCoreApplication::processEvents();
        if (!trace.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    }
    if (argc >= 4) {
        auto* safePaths = window.findChild<QAction*>(QStringLiteral("SafePaths1"));
        if (safePaths == nullptr) {
            std::fprintf(stderr, "the main window has no Colour-Blind Safe Paths command\n");
            return 1;
        }
        safePaths->trigger();
        QCoreApplication::processEvents();
        if (!window.grab().toImage().save(QString::fromLocal8Bit(argv[3]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
    }
    if (argc == 5) {
        auto* practiceCommand = window.findChild<QAction*>(QStringLiteral("Practice1"));
        if (practiceCommand == nullptr) {
            std::fprintf(stderr, "the main window has no Practice command\n");
            return 1;
        }
        practiceCommand->trigger();
        kestrix::PracticeWindow& practice = window.practiceWindow();
        // The first instruction right; the second with ACCU1 taken for the cell's number alone.
        if (!predict(practice, {"00000011", "1", "", ""})) {
            std::fprintf(stderr, "the Practice window has no prediction boxes\n");
            return 1;
        }
        pressEnter(practice);
        pressEnter(practice);
        predict(practice, {"00000100", "2", "", ""});
        pressEnter(practice);
        practice.resize(practice.sizeHint());
        QCoreApplication::processEvents();
        if (!practice.grab().toImage().save(QString::fromLocal8Bit(argv[4]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[4]);
            return 1;
        }
    }
    return 0;
}
