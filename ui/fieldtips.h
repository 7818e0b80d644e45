#pragma once

#include "cpu/wordtip.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace kestrix {

// A plain tooltip as Qt shows it: a rich text that keeps every character (a cell may hold "<b>")
// and wraps long lines, also within a long run of characters without a blank.
QString richToolTip(std::string_view plain);

// Keeps each word field's tooltip, and the description a screen reader reads, current with the
// field's text (a QLineEdit's or a QLabel's). A run may change a field hundreds of times before
// anyone can look at it (a loop that stores into a cell), so a change only marks the field; its
// tooltip is worked out once the event loop runs again: after a Run, or while a step message is
// open.
class FieldTips : public QObject {
    Q_OBJECT

public:
    explicit FieldTips(QObject* parent = nullptr);

    // The field shows a new text.
    void textChanged(QWidget& field, WordField kind);

private:
    void update();

    std::vector<std::pair<QPointer<QWidget>, WordField>> pending_;
};

} // namespace kestrix
