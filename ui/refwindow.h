#pragma once

#include "fixedwindow.h"

#include <QWidget>

namespace kestrix {

// The machine code reference: a fixed sheet beside the main window. Closing it hides it.
class Tref : public QWidget {
    Q_OBJECT
public:
    explicit Tref(QWidget* parent = nullptr);

    // Shows the window, centred the first time and where the user left it afterwards, and
    // brings it to the front.
    void showReference();

    // The window is filled in when it is first shown, which keeps it out of the start-up.
    void setVisible(bool visible) override;

private:
    void buildSheet();

    bool built_ = false;
    FirstShowPlacement placement_;
};

} // namespace kestrix
