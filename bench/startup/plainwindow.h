/*
 * Fills a caller's QMainWindow with a fixed-size client area of labels, cell fields and buttons at
 * absolute positions, then adds the menus. No signal is connected, so a click or menu choice runs
 * no code of the program. The caller creates the QApplication first and shows the window itself.
 */
#pragma once

// The main window's widgets and texts built with plain Qt, with no machine, document or diagram
// behind them: the yardstick of the start-up and Step benchmarks.

#include "ui/fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace kestrix::bench {

inline void buildPlainWindow(QMainWindow& window) {
    window.setWindowTitle(QStringLiteral("Kestrix : CPU"));
    window.setFont(kestrix::windowFont());
    // Raw new without delete: each widget here has a parent, which deletes it.
    auto* client = new QWidget(&window);
    client->setFixedSize(442, 305);
    window.setCentralWidget(client);

    const auto label = [client](const QString& text, const QFont& font, int x, int y) {
        auto* l = new QLabel(text, client);
        l->setTextFormat(Qt::PlainText);
        l->setFont(font);
        l->move(x, y);
        // No layout sizes the label, so it fits itself to its text, after the font that decides
        // the size is set.
        l->adjustSize();
    };
    const QFont caption = kestrix::blackFont(11);
    const QFont plain = kestrix::windowFont();
    const char* units[] = {"CU",  "ALU",    "CIR", "MS (RAM)", "MWB",
                           "MRB", "PC/SCR", "MAR", "ACCU1",    "ACCU2"};
    for (int i = 0; i < 10; ++i) {
        // Four captions to a row, 100 pixels apart, with rows 60 apart: i = 5 (MRB) lands at x
        // 110, y 70.
        label(QString::fromLatin1(units[i]), caption, 10 + (i % 4) * 100, 10 + (i / 4) * 60);
    }
    for (int i = 0; i < 8; ++i) {
        label(QStringLiteral("00000000"), plain, 40 + (i % 4) * 100, 30 + (i / 4) * 60);
        // The cell's address in four binary digits, 5 becoming 0101, set 4 pixels below the top of
        // its field.
        label(QString::number(i, 2).rightJustified(4, QLatin1Char('0')), plain, 312, 84 + 24 * i);
        auto* cell = new QLineEdit(QStringLiteral("00000000"), client);
        cell->setMaxLength(8);
        cell->setGeometry(344, 80 + 24 * i, 81, 21);
    }
    (new QPushButton(QStringLiteral("&Run"), client))->setGeometry(8, 272, 89, 25);
    (new QPushButton(QStringLiteral("&Step"), client))->setGeometry(104, 272, 89, 25);

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* item :
         {"&New Program", "&Open Program...", "&Save Program", "Save Program &As ...", "E&xit"}) {
        file->addAction(QString::fromLatin1(item));
    }
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Copy"));
    edit->addAction(QStringLiteral("&Paste"));
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    for (const char* item : {"&Machine Code Reference", "&Online Manual", "&About"}) {
        help->addAction(QString::fromLatin1(item));
    }
}

} // namespace kestrix::bench
