/*
 * Converts between QString and the core's UTF-8 error texts, and shows the finished report in a
 * message box.
 */
#include "errorreport.h"

#include "ui/latin1.h"
#include "ui/messagebox.h"

#include <string>
#include <string_view>

namespace kestrix {

QString titleText() {
    return latin1(applicationTitle);
}

QString errorReportText(const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    // The string_view argument selects the core's overload instead of calling this function again.
    // The view only points into utf8, which must therefore outlive the call.
    const std::string text =
        errorReportText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void reportError(QWidget* parent, const QString& message) {
    showMessageBox(
        parent,
        {.icon = QMessageBox::Critical, .title = titleText(), .text = errorReportText(message)});
}

} // namespace kestrix
