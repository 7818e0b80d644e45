#pragma once

#include <QWidget>

namespace kestrix {

// A rectangle without outline, filled with a two-colour linear vertical gradient: the strips of
// the About window. Only the rectangle and the two vertical fill directions are offered.
class GradientStrip : public QWidget {
    Q_OBJECT
public:
    enum class FillDirection {
        jgdUp,  // brush colour at the top edge, gradient colour at the bottom edge
        jgdDown // gradient colour at the top edge, brush colour at the bottom edge
    };

    explicit GradientStrip(FillDirection direction, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FillDirection direction_;
};

} // namespace kestrix
