#include "diagram.h"

#include "fonts.h"

#include <QPainter>

namespace kestrix {

namespace {

constexpr int captionPixels = 11;

void paintText(QPainter& painter, const DiagramItem& item) {
    // Top-left aligned and unclipped, as a transparent label that sizes itself to its text.
    const QRect area(item.rect.topLeft(), QSize(clientSize.width(), clientSize.height()));
    painter.drawText(
        area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
        QString::fromLatin1(item.text.data(), static_cast<qsizetype>(item.text.size())));
}

} // namespace

void paintDiagram(QPainter& painter, QColor boxFill) {
    const QFont captionFont = blackFont(captionPixels);
    const QFont addressFont = windowFont();
    painter.setPen(unitTextColour); // every caption and address lies on a unit box
    for (const DiagramItem& item : diagramItems) {
        switch (item.kind) {
        case DiagramKind::box:
            // Two fills rather than a pen: the outline stays one pixel wide and sharp at any scale.
            painter.fillRect(item.rect, outlineColour);
            painter.fillRect(item.rect.adjusted(1, 1, -1, -1), boxFill);
            break;
        case DiagramKind::bar:
            painter.fillRect(item.rect, item.colour);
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
    setFixedSize(clientSize);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void Diagram::setBoxFill(QColor fill) {
    if (fill != boxFill_) {
        boxFill_ = fill;
        update();
    }
}

void Diagram::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintDiagram(painter, boxFill_);
}

} // namespace kestrix
