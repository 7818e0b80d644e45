#pragma once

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

private:
    bool placed_ = false; // centred once; later showings keep the user's position
};

} // namespace kestrix
