#include "ui/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kestrix::Program program;
    program.show();
    return QApplication::exec();
}
