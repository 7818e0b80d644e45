#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace kestrix {

// The settings that the reference and About windows share: their name and title, a client area
// of a fixed size, the close box as the only title-bar button, the button-face background and the
// window font. Closing either of them never ends the application.
void setUpFixedWindow(QWidget& window, const QString& name, const QString& title, QSize size);

// Puts the window, frame and all, in the middle of its screen.
void centreOnScreen(QWidget& window);

// Where a secondary window appears: centred on its screen the first time, and from then on where
// the user last left it.
class FirstShowPlacement {
public:
    void place(QWidget& window);

private:
    bool placed_ = false;
};

} // namespace kestrix
