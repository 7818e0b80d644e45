#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <span>
#include <vector>

namespace kestrix {

// One of the eight memory cell fields m0 to m7. The field is the cell: the window shows the cell's
// text with showText() and writes the cell from cellEdited().
//
// The user can make the text at most eight characters long, by whatever means they edit it: keys,
// input method, paste, middle-click selection paste, drag and drop. A text the program shows may be
// longer and is shown whole until the user edits it; the user can still shorten it, but no edit of
// the user's makes a text longer once it is past eight characters. Typing and Paste (the Edit
// menu's, the context menu's, the Paste keys when they reach the field) remove the selection
// first and then insert as many of their leading characters as keep the text at eight characters
// or fewer: none when eight or more remain (see pasteLimited()). A drop, a middle-click paste or
// an input method's text that would break the limit is refused whole.
//
// Keys: Ctrl+C and Ctrl+V (the Copy and Paste key sequences) are left to the window's shortcuts, so
// the Edit menu's Copy and Paste run; when no shortcut takes them the field copies, or pastes with
// the limit. Return/Enter emits returnPressed() and leaves the key event ignored, so it travels on
// to the parent widgets as with any QLineEdit. Entering the field by Tab or Shift+Tab selects its
// whole text; a mouse click places the caret. The selection shows only while the field has the
// focus: behind a message box the field keeps it unseen. Do not call setText() or setMaxLength() on
// a cell: the program writes through showText(), and the limit is the field's own.
class CellEdit : public QLineEdit {
    Q_OBJECT

public:
    // The longest text the user can give a cell.
    static constexpr int userLimit = 8;

    explicit CellEdit(QWidget* parent = nullptr);

    // Shows a text the program wrote into the cell, whole, whatever its length. Emits no
    // cellEdited() (textChanged() does fire when the text differs). Showing the text the field
    // already holds does nothing at all. The caret keeps its place as far as the new text reaches,
    // and any selection is dropped.
    void showText(const QString& text);

    // The Edit menu's Paste: the clipboard's text replaces the selection at the caret, but only as
    // many of its leading characters as keep the text at userLimit characters or fewer; when the
    // selection's removal leaves userLimit characters or more, it only removes the selection. Only
    // the clipboard text's first line is used; an empty clipboard changes nothing, and so does a
    // full cell without a selection.
    void pasteLimited();

signals:
    // The user changed the text (typing, deleting, cut, paste, drop, undo, redo); `text` is the
    // new text. Never emitted by showText(). Connect this, not textChanged(), to the cell write.
    void cellEdited(const QString& text);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    class Limit;

    // Replaces the selection with as many of the text's leading characters as fit the limit.
    void insertLimited(const QString& text);
    // Undo and redo only go back to texts the field has held, so they may pass the limit.
    void undoRedo(bool redo);

    Limit* limit_;
};

// Calls `onCellLeft` whenever the keyboard focus within `window` passes from one of `cells` to
// another of the window's controls: Tab, Shift+Tab, a click into another cell or onto a button
// (buttons take the focus on the mouse press, so the call comes before the button's command).
// Focus that goes to another window (a message box, a file dialog, another application) and comes
// back to the same cell is no change; focus that went away from a cell and comes back to another
// control of `window` is. The menu bar taking the focus for keyboard navigation is no change
// either. Commands that leave the focus where it is (Enter, access keys, menu shortcuts) call
// nothing.
class CellExitWatcher : public QObject {
    Q_OBJECT

public:
    // The watcher becomes a child of `window`; `cells` must be children of `window`.
    CellExitWatcher(QWidget* window, std::span<CellEdit* const> cells,
                    std::function<void()> onCellLeft);

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    QWidget* window_;
    std::vector<QPointer<CellEdit>> cells_;
    std::function<void()> onCellLeft_;
    QPointer<QWidget> lastInWindow_; // the window's own focus widget, kept while focus is away
};

} // namespace kestrix
