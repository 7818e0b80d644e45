#pragma once

#include "layout/diagram.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <string_view>

class QPainter;

namespace kestrix {

// Qt's forms of the diagram's plain types.
constexpr QRect toQt(Rect r) {
    return {r.x, r.y, r.width, r.height};
}
constexpr QSize toQt(Size s) {
    return {s.width, s.height};
}
constexpr QColor toQt(Colour c) {
    return {c.red, c.green, c.blue};
}

// Paints the diagram: boxes filled with boxFill, their texts in unitTextColour.
void paintDiagram(QPainter& painter, QColor boxFill);

// The window's client area: the painted diagram, with the fields and buttons as its children.
// Nothing painted changes but with the box fill and the palette, while the fields and buttons
// above it are repainted often (a run changes labels, disables buttons): the diagram is painted
// once into a picture at the window's device pixel ratio, and each paint copies the damaged part
// of it. A paint at another scale (a render into an image of another ratio) paints directly.
class Diagram : public QWidget {
public:
    explicit Diagram(QWidget* parent = nullptr);

    QColor boxFill() const { return boxFill_; }
    void setBoxFill(QColor fill);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintWhole(QPainter& painter) const;

    QColor boxFill_ = toQt(unitColour);
    QPixmap picture_; // the whole diagram with its background; null until painted or once stale
};

} // namespace kestrix
