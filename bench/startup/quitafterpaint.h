#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

namespace kestrix::bench {

// Ends the event loop once the watched window has handled its first paint event, so that one run
// of the process measures start-up up to the first painted window and nothing after it.
class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QObject& watched) { watched.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the quit comes after this paint event and the rest of the window's paint
            // pass have been handled.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace kestrix::bench
