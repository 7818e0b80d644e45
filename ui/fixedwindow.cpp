#include "fixedwindow.h"

#include "fonts.h"

#include <QApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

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

namespace {

enum class Side { right, below, left, above };

constexpr std::array besideFirst{Side::right, Side::below, Side::left, Side::above};
constexpr std::array acrossFirst{Side::right, Side::left, Side::below, Side::above};

bool isAcross(Side side) {
    return side == Side::right || side == Side::left;
}

// The frame on that side of the owner, the edges that meet kept in line (right and left the top
// edges, below and above the left edges) as far as the screen allows.
QRect inLine(Side side, const QRect& owner, QSize size, const QRect& available) {
    const int w = size.width();
    const int h = size.height();
    QRect place;
    switch (side) {
    case Side::right:
        place = QRect(owner.right() + 1 + besideGap, owner.top(), w, h);
        break;
    case Side::below:
        place = QRect(owner.left(), owner.bottom() + 1 + besideGap, w, h);
        break;
    case Side::left:
        place = QRect(owner.left() - besideGap - w, owner.top(), w, h);
        break;
    case Side::above:
        place = QRect(owner.left(), owner.top() - besideGap - h, w, h);
        break;
    }
    const QPoint kept = keptOn(place, available);
    place.moveTo(isAcross(side) ? QPoint(place.x(), kept.y()) : QPoint(kept.x(), place.y()));
    return place;
}

// The places on a side: in line with the owner, then slid along the owner's edge just past each
// of the other windows, so that two windows beside the owner stand one after the other.
QList<QRect> placesOnSide(Side side, const QRect& owner, QSize size, const QRect& available,
                          const QList<QRect>& others) {
    const QRect first = inLine(side, owner, size, available);
    QList<QRect> places{first};
    for (const QRect& other : others) {
        if (isAcross(side)) {
            places << first.translated(0, other.bottom() + 1 + besideGap - first.top())
                   << first.translated(0, other.top() - besideGap - first.bottom() - 1);
        } else {
            places << first.translated(other.right() + 1 + besideGap - first.left(), 0)
                   << first.translated(other.left() - besideGap - first.right() - 1, 0);
        }
    }
    return places;
}

bool coversNone(const QRect& place, const QList<QRect>& others) {
    return std::ranges::none_of(others, [&place](const QRect& r) { return r.intersects(place); });
}

// The first place beside the owner, side by side in that order, on the screen and clear of the
// other windows; none when there is no room.
std::optional<QRect> firstBeside(std::span<const Side> sides, const QRect& owner, QSize size,
                                 const QRect& available, const QList<QRect>& others) {
    for (const Side side : sides) {
        for (const QRect& place : placesOnSide(side, owner, size, available, others)) {
            if (available.contains(place) && !place.intersects(owner) &&
                coversNone(place, others)) {
                return place;
            }
        }
    }
    return std::nullopt;
}

// The parts of a room clear of the other windows, a gap away from each: where one stands in the
// room, the room's parts beside it, above and below it, each cut again by the next window.
QList<QRect> clearParts(const QRect& room, const QList<QRect>& others) {
    QList<QRect> parts{room};
    for (const QRect& other : others) {
        QList<QRect> cut;
        for (const QRect& part : parts) {
            if (!part.intersects(other)) {
                cut << part;
                continue;
            }
            const std::array pieces{
                QRect(part.topLeft(), QPoint(other.left() - 1 - besideGap, part.bottom())),
                QRect(QPoint(other.right() + 1 + besideGap, part.top()), part.bottomRight()),
                QRect(part.topLeft(), QPoint(part.right(), other.top() - 1 - besideGap)),
                QRect(QPoint(part.left(), other.bottom() + 1 + besideGap), part.bottomRight()),
            };
            for (const QRect& piece : pieces) {
                if (piece.isValid()) {
                    cut << piece;
                }
            }
        }
        parts = cut;
    }
    return parts;
}

int overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

// Without room beside the owner, the corner of the screen that covers least of it, and then
// least of the other windows: the middle would cover the middle of the owner.
QRect leastCovering(const QRect& owner, QSize size, const QRect& available,
                    const QList<QRect>& others) {
    const std::array corners{
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignTop | Qt::AlignRight, size, available),
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignBottom | Qt::AlignRight, size, available),
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignTop | Qt::AlignLeft, size, available),
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignBottom | Qt::AlignLeft, size, available),
    };
    const auto cost = [&](QRect corner) {
        corner.moveTo(keptOn(corner, available));
        int covered = 0;
        for (const QRect& other : others) {
            covered += overlap(corner, other);
        }
        return std::pair(overlap(corner, owner), covered);
    };
    QRect best = corners.front();
    for (const QRect& corner : corners) {
        if (cost(corner) < cost(best)) {
            best = corner;
        }
    }
    best.moveTo(keptOn(best, available));
    return best;
}

} // namespace

QPoint placeBeside(const QRect& owner, QSize frameSize, const QRect& available,
                   const QList<QRect>& others) {
    // Covering another of the program's windows is better than covering the owner.
    if (const auto place = firstBeside(besideFirst, owner, frameSize, available, others)) {
        return place->topLeft();
    }
    if (const auto place = firstBeside(besideFirst, owner, frameSize, available, {})) {
        return place->topLeft();
    }
    return leastCovering(owner, frameSize, available, others).topLeft();
}

QRect placeBesideShrinking(const QRect& owner, QSize frameSize, QSize minimum,
                           const QRect& available, const QList<QRect>& others) {
    for (const QList<QRect>& avoided : {others, QList<QRect>()}) {
        if (const auto place = firstBeside(acrossFirst, owner, frameSize, available, avoided)) {
            return *place;
        }
    }
    // The largest frame that one side's room holds, no smaller than the minimum: clear of the
    // other windows where one is, else over them.
    const std::array rooms{
        QRect(QPoint(owner.right() + 1 + besideGap, available.top()), available.bottomRight()),
        QRect(available.topLeft(), QPoint(owner.left() - 1 - besideGap, available.bottom())),
        QRect(QPoint(available.left(), owner.bottom() + 1 + besideGap), available.bottomRight()),
        QRect(available.topLeft(), QPoint(available.right(), owner.top() - 1 - besideGap)),
    };
    for (const QList<QRect>& avoided : {others, QList<QRect>()}) {
        std::optional<QRect> best;
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            for (const QRect& part : clearParts(rooms.at(i).intersected(available), avoided)) {
                const QSize size = frameSize.boundedTo(part.size());
                if (part.isEmpty() || size.width() < minimum.width() ||
                    size.height() < minimum.height()) {
                    continue;
                }
                QRect place = inLine(acrossFirst.at(i), owner, size, part);
                place.moveTo(keptOn(place, part));
                if (!best || place.width() * place.height() > best->width() * best->height()) {
                    best = place;
                }
            }
        }
        if (best) {
            return *best;
        }
    }
    // No side holds even the smallest frame: at that size, it covers the least of the owner.
    return leastCovering(owner, minimum.boundedTo(frameSize).boundedTo(available.size()), available,
                         others);
}

void centreOnScreen(QWidget& window) {
    placeWindow(window, nullptr);
}

QList<QRect> otherWindows(const QWidget& window, const QWidget* owner) {
    QList<QRect> frames;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = other->windowType();
        if (other != &window && other != owner && other->isVisible() &&
            (type == Qt::Window || type == Qt::Dialog)) {
            frames << other->frameGeometry();
        }
    }
    return frames;
}

void placeWindow(QWidget& window, const QWidget* owner) {
    const bool beside = owner != nullptr && owner->isVisible();
    const QScreen* screen = beside ? owner->screen() : window.screen();
    if (screen == nullptr) {
        return;
    }
    const QSize frameSize = window.size().grownBy(expectedFrameMargins(window, owner));
    const QRect available = screen->availableGeometry();
    window.move(beside ? placeBeside(owner->frameGeometry(), frameSize, available,
                                     otherWindows(window, owner))
                       : placeCentred(frameSize, available));
}

void placeWindowShrinking(QWidget& window, const QWidget& owner, QSize minimum) {
    const QScreen* screen = owner.screen();
    if (screen == nullptr || !owner.isVisible()) {
        placeWindow(window, &owner);
        return;
    }
    const QMargins margins = expectedFrameMargins(window, &owner);
    const QRect frame = placeBesideShrinking(owner.frameGeometry(), window.size().grownBy(margins),
                                             minimum.grownBy(margins), screen->availableGeometry(),
                                             otherWindows(window, &owner));
    window.resize(frame.size().shrunkBy(margins));
    window.move(frame.topLeft());
}

void FirstShowPlacement::place(QWidget& window, const QWidget* owner) {
    if (!placed_) {
        placeWindow(window, owner);
        placed_ = true;
    }
}

} // namespace kestrix
