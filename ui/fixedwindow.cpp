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

void FirstShowPlacement::place(QWidget& window) {
    if (placed_) {
        return;
    }
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    placed_ = true;
}

} // namespace kestrix
