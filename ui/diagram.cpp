#include "diagram.h"

#include "fonts.h"
#include "ui/latin1.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

namespace kestrix {

namespace {

constexpr int captionPixels = 11;

void paintText(QPainter& painter, const DiagramItem& item) {
    // Top-left aligned and unclipped, as a transparent label that sizes itself to its text.
    const QRect area(toQt(item.rect).topLeft(), toQt(clientSize));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, latin1(item.text));
}

} // namespace

void paintDiagram(QPainter& painter, QColor boxFill) {
    const QFont captionFont = blackFont(captionPixels);
    const QFont addressFont = windowFont();
    painter.setPen(toQt(unitTextColour)); // every caption and address lies on a unit box
    for (const DiagramItem& item : diagramItems) {
        switch (item.kind) {
        case DiagramKind::box:
            // Two fills rather than a pen: the outline stays one pixel wide and sharp at any scale.
            painter.fillRect(toQt(item.rect), toQt(outlineColour));
            painter.fillRect(toQt(item.rect).adjusted(1, 1, -1, -1), boxFill);
            break;
        case DiagramKind::bar:
            painter.fillRect(toQt(item.rect), toQt(item.colour));
            break;
        case DiagramKind::caption:
            painter.setFont(captionFont);
            paintText(painter, item);
            break;
        case DiagramKind::address:
            painter.setFont(addressFont);
            paintText(painter, item);
            break;
        case DiagramKind::field:
            break; // a label widget of its own
        }
    }
}

Diagram::Diagram(QWidget* parent) : QWidget(parent) {
    setFixedSize(toQt(clientSize));
    setBackgroundRole(QPalette::Button);
    // The picture holds the background too, so every paint covers its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Diagram::setBoxFill(QColor fill) {
    if (fill != boxFill_) {
        boxFill_ = fill;
        picture_ = QPixmap();
        update();
    }
}

void Diagram::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        picture_ = QPixmap(); // the background and the texts take the palette's colours
    }
    QWidget::changeEvent(event);
}

void Diagram::paintWhole(QPainter& painter) const {
    painter.fillRect(rect(), palette().brush(backgroundRole()));
    paintDiagram(painter, boxFill_);
}

void Diagram::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio ||
        toDevice.m22() != ratio) {
        paintWhole(painter);
        return;
    }
    if (picture_.isNull() || picture_.devicePixelRatio() != ratio) {
        picture_ = QPixmap(size() * ratio);
        picture_.setDevicePixelRatio(ratio);
        QPainter picturePainter(&picture_);
        paintWhole(picturePainter);
    }
    for (const QRect& damaged : event->region()) {
        const QRectF source(damaged.x() * ratio, damaged.y() * ratio, damaged.width() * ratio,
                            damaged.height() * ratio);
        painter.drawPixmap(QRectF(damaged), picture_, source);
    }
}

} // namespace kestrix
