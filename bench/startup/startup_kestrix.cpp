// The program's start-up exactly as its main routine does it, ended after the main window's
// first paint.
#include "quitafterpaint.h"
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kestrix::Program program;
    kestrix::bench::QuitAfterFirstPaint quit(program.mainWindow());
    program.show();
    return QApplication::exec();
}
