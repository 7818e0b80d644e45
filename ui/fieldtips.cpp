#include "ui/fieldtips.h"

#include "ui/latin1.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace kestrix {

namespace {

// A tooltip wraps at blanks only; a cell's text may be hundreds of digits without one. A zero
// width space every so many characters of such a run lets it wrap there too, and shows nothing.
constexpr int unbrokenRun = 32;

QString withBreaks(QString text) {
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        run = text.at(i).isSpace() ? 0 : run + 1;
        if (run > unbrokenRun) {
            text.insert(i, QChar(0x200b));
            run = 0;
        }
    }
    return text;
}

} // namespace

QString richToolTip(std::string_view plain) {
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") +
           withBreaks(latin1(plain)).toHtmlEscaped() + QStringLiteral("</p>");
}

FieldTips::FieldTips(QObject* parent) : QObject(parent) {}

void FieldTips::textChanged(QWidget& field, WordField kind) {
    const bool marked = std::ranges::any_of(
        pending_, [&field](const auto& entry) { return entry.first == &field; });
    if (marked) {
        return;
    }
    if (pending_.empty()) {
        QMetaObject::invokeMethod(this, &FieldTips::update, Qt::QueuedConnection);
    }
    pending_.emplace_back(&field, kind);
}

void FieldTips::update() {
    for (const auto& [field, kind] : std::exchange(pending_, {})) {
        QString text;
        if (const auto* edit = qobject_cast<const QLineEdit*>(field.data())) {
            text = edit->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(field.data())) {
            text = label->text();
        } else {
            continue; // gone meanwhile
        }
        const std::string tip = wordTip(latin1Bytes(text), kind);
        field->setToolTip(richToolTip(tip));
        field->setAccessibleDescription(latin1(tip));
    }
}

} // namespace kestrix
