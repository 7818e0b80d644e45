// Draws the real main window, after a learner has typed the adding program and pressed Run, and
// saves it as a PNG: the README's screenshot (scripts/screenshot.sh runs it on the offscreen
// platform). Given a second file, it also saves the Trace window after that run and a Step run
// of the same program: the manual's picture of the trace table. Given a third, it saves the main
// window once more with View > Colour-Blind Safe Paths on: the manual's picture of the switch.
#include "ui/mainwindow.h"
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
    for (const QChar bit : word) {
        const int key = bit == u'1' ? Qt::Key_1 : Qt::Key_0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(bit));
        QCoreApplication::sendEvent(&cell, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(bit));
        QCoreApplication::sendEvent(&cell, &release);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [TRACE.png [SAFEPATHS.png]]\n", argv[0]);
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
    if (argc == 4) {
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
    return 0;
}
