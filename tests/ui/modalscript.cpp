/*
 * Finds the active modal widget from a repeating timer, records what it shows, and hands it to the
 * next queued answer, or closes it when the queue is empty. The timer also fires inside the nested
 * event loop of a blocking box, so a test queues its answers before the call that opens the box.
 * The last widget answered is remembered, so that later polls skip it while it closes; the
 * application-wide event filter forgets it once it is shown again.
 */
#include "modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace kestrix::test {

ModalScript::ModalScript() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
    timer_.start();
    // The application object must exist by now; a filter on it sees the Show event of a widget
    // nobody has registered.
    QApplication::instance()->installEventFilter(this);
}

ModalScript::~ModalScript() = default;

bool ModalScript::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == answered_) {
        answered_ = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

ModalScript& ModalScript::then(Answer answer) {
    answers_.enqueue(std::move(answer));
    return *this;
}

void ModalScript::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    if (modal == answered_) {
        return; // still closing after its answer
    }
    // An empty queue skips this wait, so an unexpected box is dismissed even if it never becomes
    // active.
    if (!answers_.isEmpty() && QApplication::activeWindow() != modal) {
        return; // shown, but not yet in front with the keyboard focus, where a user answers it
    }
    ModalRecord record;
    record.className = QString::fromLatin1(modal->metaObject()->className());
    record.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        record.text = box->text();
        record.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            record.buttons << button->text();
        }
    }
    record.widget = modal;
    if (answers_.isEmpty()) {
        // Nobody expected this box: record it and dismiss it so the test cannot hang.
        record.widget = nullptr;
        seen_.append(record);
        answered_ = modal;
        modal->close();
        return;
    }
    seen_.append(record);
    // The stored record drops the pointer, because the widget may be gone when a test reads
    // seen().
    seen_.last().widget = nullptr;
    answered_ = modal;
    answers_.dequeue()(modal);
}

ModalScript::Answer ModalScript::click(QMessageBox::StandardButton button) {
    return [button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box != nullptr, "expected a message box");
        QAbstractButton* b = box->button(button);
        QVERIFY2(b != nullptr, "the message box lacks that button");
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

ModalScript::Answer ModalScript::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return [key, modifiers](QWidget* modal) {
        // As with a real key press, the modal's focused child gets the key, and the modal itself
        // if no child has the focus.
        QWidget* target = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
        QTest::keyClick(target, key, modifiers);
    };
}

ModalScript::Answer ModalScript::closeBox() {
    return [](QWidget* modal) {
        modal->close();
    };
}

ModalScript::Answer ModalScript::chooseFile(const QString& path) {
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog != nullptr, "expected a file dialog");
        // This object name belongs to Qt's own dialog widgets, so the answer does not work on a
        // native file dialog.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY2(name != nullptr, "the file dialog has no name box");
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

ModalScript::Answer ModalScript::cancelDialog() {
    return [](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
    };
}

} // namespace kestrix::test
