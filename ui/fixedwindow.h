#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kestrix {

// The settings that the reference and About windows share: their name and title, a client area
// of a fixed size, the close box as the only title-bar button, the button-face background and the
// window font. Closing either of them never ends the application.
void setUpFixedWindow(QWidget& window, const QString& name, const QString& title, QSize size);

// Where a window's frame of frameSize goes, as its top-left corner, so that it lies wholly on the
// screen's available area. placeCentred: in the middle of it. placeBeside: beside the owner's
// frame, on the first side with room in the order right, below, left, above (the edges that meet
// kept in line where the screen allows), so that it covers none of the owner; centred when no
// side has room. A frame larger than the area keeps its top-left corner, and its title bar, on it.
QPoint placeCentred(QSize frameSize, const QRect& available);
QPoint placeBeside(const QRect& owner, QSize frameSize, const QRect& available);

// The frame around the window: as the platform knows it, or, before the window manager has framed
// the window, as wide as the owner's frame.
QMargins expectedFrameMargins(QWidget& window, const QWidget* owner);

// Moves the window, frame and all, to the middle of its screen.
void centreOnScreen(QWidget& window);
// Moves the window beside the shown owner window (placeBeside), or centres it on the screen
// without one. Works before the window is first shown (expectedFrameMargins).
void placeWindow(QWidget& window, const QWidget* owner);

// Where a secondary window appears: beside its owner (or centred) the first time, and from then
// on where the user last left it.
class FirstShowPlacement {
public:
    void place(QWidget& window, const QWidget* owner = nullptr);
    bool placed() const { return placed_; }

private:
    bool placed_ = false;
};

} // namespace kestrix
