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
    // The stops sit on the first and the last pixel row, so each edge shows its colour exactly.
    QLinearGradient fill(0, 0, 0, height() - 1);
    fill.setColorAt(0, brushOnTop ? brushColour : gradientColour);
    fill.setColorAt(1, brushOnTop ? gradientColour : brushColour);
    QPainter painter(this);
    painter.fillRect(rect(), fill);
}

} // namespace kestrix
