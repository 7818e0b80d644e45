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

// The layout's rectangle at a zoom in percent, in Qt's type.
constexpr QRect toQt(Rect r, int zoomPercent) {
    return toQt(zoomed(r, zoomPercent));
}

// Paints the diagram at a zoom in percent: boxes filled with boxFill, their texts in
// unitTextColour, the bars in the path look. Every rectangle lies on whole pixels of the zoom.
void paintDiagram(QPainter& painter, QColor boxFill, int zoomPercent = 100,
                  PathLook look = PathLook::described);

// The window's client area: the painted diagram, with the fields and buttons as its children.
// Nothing painted changes but with the box fill and the palette, while the fields and buttons
// above it are repainted often (a run changes labels, disables buttons): the diagram is painted
// once into a picture at the window's device pixel ratio, and each paint copies the damaged part
// of it. A paint at another scale (a render into an image of another ratio) paints directly.
// Each bar tells its path by its tooltip, and to a screen reader by a child of its own.
class Diagram : public QWidget {
public:
    explicit Diagram(QWidget* parent = nullptr);

    QColor boxFill() const { return boxFill_; }
    void setBoxFill(QColor fill);
    int zoom() const { return zoom_; }
    // The diagram at a zoom in percent; its size follows.
    void setZoom(int percent);
    PathLook pathLook() const { return look_; }
    void setPathLook(PathLook look);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintWhole(QPainter& painter) const;
    void placeBars();

    QColor boxFill_ = toQt(unitColour);
    int zoom_ = 100;
    PathLook look_ = PathLook::described;
    QPixmap picture_; // the whole diagram with its background; null until painted or once stale
};

} // namespace kestrix
