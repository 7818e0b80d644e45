#pragma once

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Button1Click();
    void Label3Click();

    QLabel* Label3 = nullptr; // the maker's notice, a link to the maker's web site
    bool placed_ = false;     // centred once; later showings keep the user's position
};

} // namespace kestrix
