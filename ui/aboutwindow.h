#pragma once

#include "fixedwindow.h"

#include <QDialog>

class QLabel;

namespace kestrix {

// The About window, shown modally from the Help menu.
class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(QWidget* parent = nullptr);

    // Shows the window modally and returns once it is closed.
    void showAbout();

    // The window is filled in when it is first shown, which keeps it out of the start-up.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void Button1Click();
    void Label3Click();

    QLabel* Label3 = nullptr; // the maker's notice, a link to the maker's web site
    FirstShowPlacement placement_;
};

} // namespace kestrix
