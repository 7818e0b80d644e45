// A second yardstick for start-up: the main window's widgets and texts built with plain Qt, with
// no machine, document or diagram behind them. What the program takes beyond this is its own;
// what this takes beyond the bare window is the cost of showing those texts and fields at all.
#include "plainwindow.h"
#include "quitafterpaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    kestrix::bench::buildPlainWindow(window);
    kestrix::bench::QuitAfterFirstPaint quit(window);
    window.show();
    return QApplication::exec();
}
