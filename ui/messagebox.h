#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace kestrix {

// What a message box shows and which buttons Enter and Escape (and the close box) press.
struct MessageBoxLook {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text; // plain text, never read as rich text
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
};

// Every message box of the program is one of these, so that all are set up alike.
class MessageBox : public QMessageBox {
public:
    MessageBox(const MessageBoxLook& look, QWidget* parent);
};

// Shows a modal box and returns the button that closed it.
QMessageBox::StandardButton showMessageBox(QWidget* parent, const MessageBoxLook& look);

} // namespace kestrix
