#pragma once

#include "fixedwindow.h"

#include <QWidget>

class QScrollArea;

namespace kestrix {

// The machine code reference: a fixed sheet beside the main window. Closing it hides it.
class Tref : public QWidget {
    Q_OBJECT
public:
    explicit Tref(QWidget* parent = nullptr);

    // Shows the window and brings it to the front. The first time it goes beside mainWindow where
    // the screen has room, else centred; afterwards it stays where the user left it. On a screen
    // too small for the whole sheet the window keeps to the screen and the sheet scrolls.
    void showReference(const QWidget* mainWindow = nullptr);

    // The window is filled in when it is first shown, which keeps it out of the start-up.
    void setVisible(bool visible) override;

    // The sheet at the main window's zoom in percent: its places, wrap widths and fonts zoomed.
    void setZoom(int percent);

private:
    void buildSheet();
    void fitScreen(const QWidget* mainWindow);

    QSize zoomedSheet() const;

    QScrollArea* area_ = nullptr; // holds the sheet once it is built
    int zoom_ = 100;
    FirstShowPlacement placement_;
};

} // namespace kestrix
