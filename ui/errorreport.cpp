#include "errorreport.h"

#include "ui/latin1.h"
#include "ui/messagebox.h"

namespace kestrix {

QString titleText() {
    return latin1(applicationTitle);
}

QString errorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void reportError(QWidget* parent, const QString& message) {
    showMessageBox(
        parent,
        {.icon = QMessageBox::Critical, .title = titleText(), .text = errorReportText(message)});
}

} // namespace kestrix
