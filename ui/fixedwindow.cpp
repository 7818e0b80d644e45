#include "fixedwindow.h"

#include "fonts.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace kestrix {

void setUpFixedWindow(QWidget& window, const QString& name, const QString& title, QSize size) {
    window.setWindowFlags(window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setObjectName(name);
    window.setWindowTitle(title);
    // A side window: closing the main window must end the application while it is open.
    window.setAttribute(Qt::WA_QuitOnClose, false);
    window.setFont(windowFont());
    window.setBackgroundRole(QPalette::Button);
    window.setAutoFillBackground(true);
    window.setFixedSize(size);
}

void centreOnScreen(QWidget& window) {
    // With its platform window made, the window knows its frame where the platform tells it.
    window.winId();
    if (const QScreen* screen = window.screen()) {
        const QRect place =
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.frameGeometry().size(),
                                screen->availableGeometry());
        window.move(place.topLeft());
    }
}

void FirstShowPlacement::place(QWidget& window) {
    if (!placed_) {
        centreOnScreen(window);
        placed_ = true;
    }
}

} // namespace kestrix
