#include "diagram.h"

#include "fonts.h"
#include "ui/latin1.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QTransform>

namespace kestrix {

namespace {

constexpr int captionPixels = 11;

void paintText(QPainter& painter, const DiagramItem& item, int zoom) {
    // Top-left aligned and unclipped, as a transparent label that sizes itself to its text.
    const QRect area(toQt(item.rect, zoom).topLeft(), toQt(zoomed(clientSize, zoom)));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, latin1(item.text));
}

// A bar as runs of ink and gap along its length, each run zoomed by its edges.
void paintBar(QPainter& painter, const DiagramItem& item, PathStyle style, int zoom) {
    const Rect& r = item.rect;
    const bool across = r.width >= r.height;
    const int start = across ? r.x : r.y;
    const int end = start + (across ? r.width : r.height);
    for (int from = start; from < end;) {
        const bool ink = inked(style, from);
        int to = from + 1;
        while (to < end && inked(style, to) == ink) {
            ++to;
        }
        const Rect run =
            across ? Rect{from, r.y, to - from, r.height} : Rect{r.x, from, r.width, to - from};
        painter.fillRect(toQt(run, zoom), toQt(ink ? style.colour : pathGapColour));
        from = to;
    }
}

} // namespace

void paintDiagram(QPainter& painter, QColor boxFill, int zoom, PathLook look) {
    const QFont captionFont = blackFont(zoomed(captionPixels, zoom));
    const QFont addressFont = windowFont(zoom);
    const int outline = zoomed(1, zoom);
    painter.setPen(toQt(unitTextColour)); // every caption and address lies on a unit box
    for (const DiagramItem& item : diagramItems) {
        switch (item.kind) {
        case DiagramKind::box:
            // Two fills rather than a pen: the outline stays whole pixels wide and sharp at any
            // scale.
            painter.fillRect(toQt(item.rect, zoom), toQt(outlineColour));
            painter.fillRect(toQt(item.rect, zoom).adjusted(outline, outline, -outline, -outline),
                             boxFill);
            break;
        case DiagramKind::bar:
            paintBar(painter, item, pathStyle(item.path, look), zoom);
            break;
        case DiagramKind::caption:
            painter.setFont(captionFont);
            paintText(painter, item, zoom);
            break;
        case DiagramKind::address:
            painter.setFont(addressFont);
            paintText(painter, item, zoom);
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
    // A screen reader finds each bar as a child named after its path; the children paint
    // nothing and leave the mouse to the diagram.
    for (const DiagramItem& item : diagramItems) {
        if (item.kind != DiagramKind::bar) {
            continue;
        }
        auto* bar = new QWidget(this);
        bar->setObjectName(latin1(item.name));
        bar->setAccessibleName(latin1(pathName(item.path)));
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->setGeometry(toQt(item.rect));
    }
}

void Diagram::setZoom(int percent) {
    if (percent == zoom_) {
        return;
    }
    zoom_ = percent;
    setFixedSize(toQt(zoomed(clientSize, zoom_)));
    placeBars();
    picture_ = QPixmap();
    update();
}

void Diagram::placeBars() {
    for (const DiagramItem& item : diagramItems) {
        if (item.kind == DiagramKind::bar) {
            if (auto* bar = findChild<QWidget*>(latin1(item.name), Qt::FindDirectChildrenOnly)) {
                bar->setGeometry(toQt(item.rect, zoom_));
            }
        }
    }
}

void Diagram::setPathLook(PathLook look) {
    if (look != look_) {
        look_ = look;
        picture_ = QPixmap();
        update();
    }
}

bool Diagram::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    // The topmost bar under the pointer, as painted.
    for (auto it = diagramItems.rbegin(); it != diagramItems.rend(); ++it) {
        const DiagramItem& item = *it;
        const QRect area = toQt(item.rect, zoom_);
        if (item.kind == DiagramKind::bar && area.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), latin1(pathName(item.path)), this, area);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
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
    paintDiagram(painter, boxFill_, zoom_, look_);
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
