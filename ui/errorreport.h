#pragma once

#include <QString>
#include <exception>
#include <string_view>

class QWidget;

namespace kestrix {

inline constexpr std::string_view applicationTitle = "Kestrix : CPU";

// The application title as a QString, for window and message box titles.
QString titleText();

// The text of the error report: the message, followed by "." when its last character has a
// higher code than "." (so "Division by zero" gains one, "...!" and "... " do not).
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
