#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace kestrix::test {

// What a modal widget showed when it came up.
struct ModalRecord {
    QString className;
    QString title;
    QString text; // a message box's text; empty for other widgets
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;       // button texts, as shown
    QWidget* widget = nullptr; // valid only inside the answer
};

// Answers modal widgets as a user would: each modal widget is recorded and handed to the next
// queued answer once it is the active window, so the answer finds the keyboard focus in it however
// late the platform activates it. Modal boxes run nested event loops, so the answers run from a
// timer inside those loops.
class ModalScript : public QObject {
public:
    using Answer = std::function<void(QWidget* modal)>;

    ModalScript();
    ~ModalScript() override;

    // Queues the answer for the next modal widget that opens.
    ModalScript& then(Answer answer);
    // Every modal widget seen so far, in order.
    const QList<ModalRecord>& seen() const { return seen_; }
    // Queued answers not yet used.
    qsizetype pending() const { return answers_.size(); }

    // Ready-made answers.
    static Answer click(QMessageBox::StandardButton button);
    static Answer key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static Answer closeBox();                      // the window's close box
    static Answer chooseFile(const QString& path); // a QFileDialog: type the path and accept
    static Answer cancelDialog();

protected:
    // A widget answered before and shown again (one box may serve several messages) is a new
    // modal widget to answer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();

    QTimer timer_;
    QQueue<Answer> answers_;
    QList<ModalRecord> seen_;
    QPointer<QWidget> answered_; // the last widget answered, until it goes away or shows again
};

} // namespace kestrix::test
