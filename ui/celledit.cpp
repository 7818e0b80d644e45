#include "ui/celledit.h"

#include "ui/latin1.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScopedValueRollback>
#include <QValidator>
#include <algorithm>
#include <utility>

namespace kestrix {

// Refuses a user edit that makes the text longer than userLimit and longer than it was, or that
// brings in a character a program file cannot hold (it would be saved as '?'). QLineEdit
// undoes a refused edit before it emits anything. `accepted` follows every text the field takes,
// so a longer text that the program showed stays editable; `trusted` lets the program's own
// writes, undo and redo through.
class CellEdit::Limit final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& /*pos*/) const override {
        const bool grows = input.size() > userLimit && input.size() > accepted.size();
        const bool unheld = !std::all_of(input.begin(), input.end(), holdsInLatin1);
        return (grows || unheld) && !trusted ? Invalid : Acceptable;
    }

    QString accepted;
    bool trusted = false;
};

namespace {

// A single-line field pastes only the first line of a text of several lines.
QString firstLine(const QString& text) {
    const auto end = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n');
    });
    return text.left(end - text.begin());
}

// Whether the field would insert the key's text: printable text, without Ctrl (AltGr, which some
// desktops report as Ctrl+Alt, still types).
bool typesText(const QKeyEvent& key) {
    const QString text = key.text();
    const Qt::KeyboardModifiers ctrl = key.modifiers() & ~Qt::KeypadModifier;
    if (text.isEmpty() || ctrl == Qt::ControlModifier ||
        ctrl == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

CellEdit::CellEdit(QWidget* parent) : QLineEdit(parent), limit_(new Limit(this)) {
    limit_->accepted = text();
    setValidator(limit_);
    // A cell keeps its selection while the window is inactive (behind a message box, say), but
    // the selection is shown only while the cell has the focus.
    QPalette look = palette();
    look.setBrush(QPalette::Inactive, QPalette::Highlight,
                  look.brush(QPalette::Inactive, QPalette::Base));
    look.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                  look.brush(QPalette::Inactive, QPalette::Text));
    setPalette(look);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& t) { limit_->accepted = t; });
    connect(this, &QLineEdit::textEdited, this, &CellEdit::cellEdited);
}

void CellEdit::showText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    // Keep what the user sees of the caret: a whole selection (as after Tab) stays whole.
    const bool allSelected = hasSelectedText() && selectedText().size() == this->text().size();
    const int caret = cursorPosition();
    {
        const QScopedValueRollback trust(limit_->trusted, true);
        setText(text);
    }
    if (allSelected) {
        selectAll();
    } else {
        setCursorPosition(std::min<int>(caret, static_cast<int>(text.size())));
    }
}

void CellEdit::pasteLimited() {
    // The characters a program file can hold, so that the rest of a pasted text still fits.
    QString clipboard = firstLine(QGuiApplication::clipboard()->text());
    clipboard.removeIf([](QChar c) { return !holdsInLatin1(c); });
    if (!isReadOnly() && !clipboard.isEmpty()) {
        insertLimited(clipboard);
    }
}

void CellEdit::insertLimited(const QString& insertion) {
    const auto kept = text().size() - selectedText().size();
    const QString fitting = insertion.left(std::max<qsizetype>(0, userLimit - kept));
    if (!fitting.isEmpty()) {
        insert(fitting);
    } else if (hasSelectedText()) {
        del(); // the selection goes, even where nothing can take its place
    }
}

void CellEdit::undoRedo(bool redo) {
    const QScopedValueRollback trust(limit_->trusted, true);
    if (redo) {
        QLineEdit::redo();
    } else {
        QLineEdit::undo();
    }
}

bool CellEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) {
            // Not claimed, so a shortcut of the window (the Edit menu) gets the key.
            e->ignore();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CellEdit::keyPressEvent(QKeyEvent* e) {
    const QString typed = e->text();
    if (typesText(*e) && !std::all_of(typed.begin(), typed.end(), holdsInLatin1)) {
        e->accept(); // not typed at all: the selection and the text stay as they are
    } else if (typesText(*e) && !isReadOnly() &&
               text().size() - selectedText().size() + e->text().size() > userLimit) {
        insertLimited(e->text()); // typing past the limit, as Paste would
        e->accept();
    } else if (e->matches(QKeySequence::Paste)) {
        pasteLimited();
        e->accept();
    } else if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        if (!isReadOnly()) {
            undoRedo(e->matches(QKeySequence::Redo));
        }
        e->accept();
    } else {
        QLineEdit::keyPressEvent(e);
    }
}

void CellEdit::contextMenuEvent(QContextMenuEvent* e) {
    // The usual items, with Paste kept to the limit.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto item = [menu](const QString& caption, QKeySequence::StandardKey key, bool enabled) {
        const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action =
            menu->addAction(shortcut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcut);
        action->setEnabled(enabled);
        return action;
    };
    const bool editable = !isReadOnly();
    connect(item(QLineEdit::tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable()),
            &QAction::triggered, this, [this] { undoRedo(false); });
    connect(item(QLineEdit::tr("&Redo"), QKeySequence::Redo, editable && isRedoAvailable()),
            &QAction::triggered, this, [this] { undoRedo(true); });
    menu->addSeparator();
    connect(item(QLineEdit::tr("Cu&t"), QKeySequence::Cut, editable && hasSelectedText()),
            &QAction::triggered, this, &QLineEdit::cut);
    connect(item(QLineEdit::tr("&Copy"), QKeySequence::Copy, hasSelectedText()),
            &QAction::triggered, this, &QLineEdit::copy);
    connect(item(QLineEdit::tr("&Paste"), QKeySequence::Paste,
                 editable && !QGuiApplication::clipboard()->text().isEmpty()),
            &QAction::triggered, this, &CellEdit::pasteLimited);
    connect(item(QLineEdit::tr("Delete"), QKeySequence::UnknownKey, editable && hasSelectedText()),
            &QAction::triggered, this, [this] { del(); });
    menu->addSeparator();
    connect(item(QLineEdit::tr("Select All"), QKeySequence::SelectAll,
                 !text().isEmpty() && selectedText().size() != text().size()),
            &QAction::triggered, this, &QLineEdit::selectAll);
    menu->popup(e->globalPos());
}

CellExitWatcher::CellExitWatcher(QWidget* window, std::span<CellEdit* const> cells,
                                 std::function<void()> onCellLeft)
    : QObject(window), window_(window), cells_(cells.begin(), cells.end()),
      onCellLeft_(std::move(onCellLeft)) {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == window_) {
        lastInWindow_ = focus;
    }
    connect(qApp, &QApplication::focusChanged, this, &CellExitWatcher::onFocusChanged);
}

void CellExitWatcher::onFocusChanged(QWidget* /*old*/, QWidget* now) {
    // Only the focus within the window counts: going away to another window and coming back to
    // the same control is no change. The menu bar borrows the focus for keyboard navigation only.
    if (now == nullptr || now->window() != window_ || qobject_cast<QMenuBar*>(now) != nullptr) {
        return;
    }
    const QWidget* left = lastInWindow_;
    lastInWindow_ = now;
    if (left == nullptr || left == now) {
        return;
    }
    const bool leftCell =
        std::any_of(cells_.begin(), cells_.end(),
                    [left](const QPointer<CellEdit>& c) { return c.data() == left; });
    if (leftCell) {
        onCellLeft_();
    }
}

} // namespace kestrix
