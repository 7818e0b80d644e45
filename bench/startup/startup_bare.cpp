// The yardstick for start-up: a bare Qt main window of the program's client size, started and
// ended the same way as the program's own start-up benchmark.
#include "quitafterpaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrix : CPU"));
    window.setFixedSize(442, 305);
    kestrix::bench::QuitAfterFirstPaint quit(window);
    window.show();
    return QApplication::exec();
}
