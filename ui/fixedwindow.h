#pragma once

#include <QList>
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
// kept in line where the screen allows, else slid along the owner just past another window), so
// that it covers none of the owner and none of the others' frames; where only the others leave
// no room, beside the owner over them. When no side has room, the corner of the screen that
// covers least of the owner (then of the others). A frame larger than the area keeps its
// top-left corner, and its title bar, on it.
QPoint placeCentred(QSize frameSize, const QRect& available);
QPoint placeBeside(const QRect& owner, QSize frameSize, const QRect& available,
                   const QList<QRect>& others = {});
// The frame of a window that may be made smaller (it scrolls): beside the owner at its size where
// a side has room, in the order right, left, below, above; else as large as the roomiest side
// holds, no smaller than minimum, clear of the others where a side's room leaves that much beside
// them; else at the minimum size in the corner placeBeside takes.
QRect placeBesideShrinking(const QRect& owner, QSize frameSize, QSize minimum,
                           const QRect& available, const QList<QRect>& others = {});

// The frames of the program's other shown windows, apart from the window and its owner.
QList<QRect> otherWindows(const QWidget& window, const QWidget* owner);

// The frame around the window: as the platform knows it, or, before the window manager has framed
// the window, as wide as the owner's frame.
QMargins expectedFrameMargins(QWidget& window, const QWidget* owner);

// Moves the window, frame and all, to the middle of its screen.
void centreOnScreen(QWidget& window);
// Moves the window beside the shown owner window (placeBeside, clear of otherWindows), or centres
// it on the screen without one. Works before the window is first shown (expectedFrameMargins).
void placeWindow(QWidget& window, const QWidget* owner);
// Moves and, where it must, resizes the window beside the shown owner (placeBesideShrinking);
// minimum is the smallest client size it is made.
void placeWindowShrinking(QWidget& window, const QWidget& owner, QSize minimum);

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
