/*
 * Starts the application: reads the command line, builds the windows, joins them by signals and
 * runs the event loop. runWindowProgram creates the QApplication and then a Program, whose
 * constructor links the main window's requests and zoom to the other two. Program::start shows the
 * main window before it opens a file named on the command line.
 */
#include "ui/program.h"

#include "ui/aboutwindow.h"
#include "ui/appinfo.h"
#include "ui/commandline.h"
#include "ui/errorreport.h"
#include "ui/fixedwindow.h"
#include "ui/mainwindow.h"
#include "ui/refwindow.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

namespace kestrix {

namespace {

// Sets the application's title first, so that everything built afterwards sees it.
std::unique_ptr<TForm1> firstWindow() {
    QApplication::setApplicationName(titleText());
    QApplication::setApplicationVersion(applicationVersion());
    // Wayland shows the icon of the desktop entry of this name.
    QGuiApplication::setDesktopFileName(applicationId());
    auto window = std::make_unique<TForm1>();
    QApplication::setWindowIcon(window->windowIcon());
    return window;
}

} // namespace

Program::Program()
    : form1_(firstWindow()), ref_(std::make_unique<Tref>()), about_(std::make_unique<Tabout>()) {
    // Goes through a lambda because showReference needs the main window; with ref_ as context, the
    // connection ends when that window is destroyed.
    QObject::connect(form1_.get(), &TForm1::referenceRequested, ref_.get(),
                     [this] { ref_->showReference(form1_.get()); });
    QObject::connect(form1_.get(), &TForm1::aboutRequested, about_.get(), &Tabout::showAbout);
    // The reference sheet follows the main window's zoom.
    ref_->setZoom(form1_->zoom());
    QObject::connect(form1_.get(), &TForm1::zoomChanged, ref_.get(), &Tref::setZoom);
}

// Defaulted here because unique_ptr needs the complete window types to delete them, and the header
// only declares them.
Program::~Program() = default;

void Program::show() {
    TForm1& window = *form1_;
    // Sized before centring, so that the position suits the final size.
    window.adjustSize();
    centreOnScreen(window);
    if (auto* run = window.findChild<QPushButton*>(QStringLiteral("runbtn"))) {
        run->setFocus(Qt::OtherFocusReason);
    }
    window.show();
}

void Program::start(const QString& programFile) {
    show();
    if (!programFile.isEmpty()) {
        form1_->openProgram(programFile);
    }
}

int runWindowProgram(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLine line = parseCommandLine(arguments);
    // Text output and usage errors return before a QApplication exists, so they need no display.
    switch (line.action) {
    case CommandLine::Action::printText:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::usageError:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return usageExitCode;
    case CommandLine::Action::startWindow:
        break;
    }
    // The arguments are read already: Qt sees the program's name alone.
    int qtArgc = 1;
    // Must precede Program, since widgets need a QApplication; locals die in reverse order, so the
    // windows go first.
    QApplication application(qtArgc, argv);
    Program program;
    program.start(line.programFile);
    return QApplication::exec();
}

} // namespace kestrix
