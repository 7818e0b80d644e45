/*
 * Builds a QMessageBox from a MessageBoxLook, then sets what the base constructor takes no
 * argument for: plain text and the buttons for Enter and Escape.
 */
#include "ui/messagebox.h"

namespace kestrix {

MessageBox::MessageBox(const MessageBoxLook& look, QWidget* parent)
    : QMessageBox(look.icon, look.title, look.text, look.buttons, parent) {
    setTextFormat(Qt::PlainText);
    setDefaultButton(look.defaultButton);
    setEscapeButton(look.escapeButton);
}

QMessageBox::StandardButton showMessageBox(QWidget* parent, const MessageBoxLook& look) {
    MessageBox box(look, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace kestrix
