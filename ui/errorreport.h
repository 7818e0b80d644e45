#pragma once

#include "cpu/errortext.h"

#include <QString>
#include <exception>

class QWidget;

namespace kestrix {

// The application title (the core's applicationTitle) as a QString, for window and message box
// titles.
QString titleText();

// The core's errorReportText of a QString.
QString errorReportText(const QString& message);

// The error report: a modal error box titled with the application's title, with OK.
void reportError(QWidget* parent, const QString& message);

// Runs a command and reports the failure that ends it, so that no exception reaches the event
// loop. True when the command ran to its end.
template <class Command> bool reportFailures(QWidget* parent, Command&& command) noexcept {
    try {
        command();
        return true;
    } catch (const std::exception& failure) {
        // File errors carry UTF-8 (a path may hold any character); the others are plain ASCII.
        reportError(parent, QString::fromUtf8(failure.what()));
    }
    return false;
}

} // namespace kestrix
