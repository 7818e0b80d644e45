#pragma once

#include "fixedwindow.h"
#include "maker.h"

#include <QDialog>

class QLabel;

namespace kestrix {

// The About window, shown modally from the Help menu, with the notice of the build's maker.
class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(Maker maker = buildMaker(), QWidget* parent = nullptr);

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

    Maker maker_;
    QLabel* Label3 = nullptr; // the maker's notice, a link to the maker's web site if there is one
    FirstShowPlacement placement_;
};

} // namespace kestrix
