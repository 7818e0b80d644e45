#pragma once

#include <QDialog>

namespace kestrix {

// The About window, shown modally from the Help menu.
class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(QWidget* parent = nullptr);

    // Shows the window modally and returns once it is closed.
    void showAbout();
};

} // namespace kestrix
