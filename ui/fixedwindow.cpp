#include "fixedwindow.h"

#include "fonts.h"

#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <array>

namespace kestrix {

namespace {

// The space left between a window and the one it stands beside.
constexpr int besideGap = 8;

// The frame moved into the available area along both axes; where it is too large for the area,
// its top or left edge stays on it.
QPoint keptOn(const QRect& frame, const QRect& available) {
    const int x =
        std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1));
    const int y =
        std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1));
    return {x, y};
}

QMargins frameMargins(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect frame = window.frameGeometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

QMargins expectedFrameMargins(QWidget& window, const QWidget* owner) {
    // With its platform window made, the window knows its frame where the platform tells it.
    window.winId();
    const QMargins margins = frameMargins(window);
    return margins.isNull() && owner != nullptr ? frameMargins(*owner) : margins;
}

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

QPoint placeCentred(QSize frameSize, const QRect& available) {
    return keptOn(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameSize, available),
                  available);
}

QPoint placeBeside(const QRect& owner, QSize frameSize, const QRect& available) {
    const int w = frameSize.width();
    const int h = frameSize.height();
    // Right and left keep the top edges in line, below and above the left edges, as far as the
    // screen allows; a side has room when the frame then lies wholly on the area.
    const std::array sides{
        QRect(owner.right() + 1 + besideGap, owner.top(), w, h),
        QRect(owner.left(), owner.bottom() + 1 + besideGap, w, h),
        QRect(owner.left() - besideGap - w, owner.top(), w, h),
        QRect(owner.left(), owner.top() - besideGap - h, w, h),
    };
    for (std::size_t side = 0; side < sides.size(); ++side) {
        QRect place = sides.at(side);
        const bool across = side == 0 || side == 2; // beside the owner's left or right edge
        const QPoint kept = keptOn(place, available);
        place.moveTo(across ? QPoint(place.x(), kept.y()) : QPoint(kept.x(), place.y()));
        if (available.contains(place)) {
            return place.topLeft();
        }
    }
    return placeCentred(frameSize, available);
}

void centreOnScreen(QWidget& window) {
    placeWindow(window, nullptr);
}

void placeWindow(QWidget& window, const QWidget* owner) {
    const bool beside = owner != nullptr && owner->isVisible();
    const QScreen* screen = beside ? owner->screen() : window.screen();
    if (screen == nullptr) {
        return;
    }
    const QSize frameSize = window.size().grownBy(expectedFrameMargins(window, owner));
    const QRect available = screen->availableGeometry();
    window.move(beside ? placeBeside(owner->frameGeometry(), frameSize, available)
                       : placeCentred(frameSize, available));
}

void FirstShowPlacement::place(QWidget& window, const QWidget* owner) {
    if (!placed_) {
        placeWindow(window, owner);
        placed_ = true;
    }
}

} // namespace kestrix
