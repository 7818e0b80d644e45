#include "program.h"

#include "aboutwindow.h"
#include "errorreport.h"
#include "fixedwindow.h"
#include "mainwindow.h"
#include "refwindow.h"

#include <QApplication>
#include <QPushButton>

namespace kestrix {

namespace {

// Sets the application's title first, so that everything built afterwards sees it.
std::unique_ptr<TForm1> firstWindow() {
    QApplication::setApplicationName(titleText());
    auto window = std::make_unique<TForm1>();
    QApplication::setWindowIcon(window->windowIcon());
    return window;
}

} // namespace

Program::Program()
    : form1_(firstWindow()), ref_(std::make_unique<Tref>()), about_(std::make_unique<Tabout>()) {
    QObject::connect(form1_.get(), &TForm1::referenceRequested, ref_.get(),
                     [this] { ref_->showReference(form1_.get()); });
    QObject::connect(form1_.get(), &TForm1::aboutRequested, about_.get(), &Tabout::showAbout);
}

Program::~Program() = default;

void Program::show() {
    TForm1& window = *form1_;
    window.adjustSize();
    centreOnScreen(window);
    if (auto* run = window.findChild<QPushButton*>(QStringLiteral("runbtn"))) {
        run->setFocus(Qt::OtherFocusReason);
    }
    window.show();
}

} // namespace kestrix
