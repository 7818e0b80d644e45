#include "gradientstrip.h"

#include <QLinearGradient>
#include <QPainter>

namespace kestrix {

namespace {
// The About window's strips keep the brush at its default white and use black as gradient colour.
constexpr Qt::GlobalColor brushColour = Qt::white;
constexpr Qt::GlobalColor gradientColour = Qt::black;
} // namespace

GradientStrip::GradientStrip(FillDirection direction, QWidget* parent)
    : QWidget(parent), direction_(direction) {
    // Every pixel is painted, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientStrip::paintEvent(QPaintEvent* /*event*/) {
    const bool brushOnTop = direction_ == FillDirection::jgdUp;
    // The stops sit on the centres of the first and the last row of device pixels, at any scale:
    // the edge rows show the two colours exactly and every row between is a step of the blend.
    QPainter painter(this);
    const qreal halfRow = 0.5 / painter.deviceTransform().m22();
    QLinearGradient fill(0, halfRow, 0, height() - halfRow);
    fill.setColorAt(0, brushOnTop ? brushColour : gradientColour);
    fill.setColorAt(1, brushOnTop ? gradientColour : brushColour);
    painter.fillRect(rect(), fill);
}

} // namespace kestrix
