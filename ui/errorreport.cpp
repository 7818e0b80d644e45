#include "errorreport.h"

#include <QMessageBox>

namespace kestrix {

QString titleText() {
    return QString::fromLatin1(applicationTitle.data(),
                               static_cast<qsizetype>(applicationTitle.size()));
}

QString errorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void reportError(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, titleText(), errorReportText(message), QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace kestrix
