#include "refwindow.h"

#include "cpu/instructions.h"
#include "layout/diagram.h"
#include "ui/fonts.h"
#include "ui/latin1.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace kestrix {

namespace {

// One line of the sheet: the instruction, shown as its pattern and its meaning. A wrap width of 0
// keeps the meaning on one line.
struct ReferenceRow {
    int y;
    std::string_view code;
    int meaningX;
    int wrapWidth;

    const Instruction& instruction() const { return *findInstruction(code); }
    QString pattern() const { return latin1(code) + latin1(addressPlaceholder); }
    QString meaning() const { return latin1(instruction().meaning); }
};

// Top to bottom as the learner reads them; the store row follows the load row on purpose.
constexpr std::array<ReferenceRow, 11> referenceRows{{
    {32, "0000", 88, 0},
    {56, "0010", 87, 277},
    {80, "0001", 88, 287},
    {120, "0011", 88, 287},
    {160, "0100", 88, 287},
    {208, "0101", 88, 287},
    {256, "1001", 88, 289},
    {288, "1010", 87, 290},
    {320, "1011", 86, 286},
    {352, "1100", 86, 286},
    {384, "1111", 88, 288},
}};
static_assert(std::ranges::all_of(referenceRows, [](const ReferenceRow& row) {
    return findInstruction(row.code) != nullptr;
}));
// The rows in the core's order, which the page's sheet follows too.
static_assert(std::ranges::equal(referenceRows, referenceOrder, {}, &ReferenceRow::code));

// A transparent plain-text label that sizes itself to its text; with a wrap width it keeps that
// width and grows in height. Places and widths are the layout's, zoomed.
QLabel* addLabel(QWidget* window, const QString& text, int x, int y, int zoom, int layoutWrap = 0) {
    auto* label = new QLabel(text, window);
    label->setTextFormat(Qt::PlainText);
    label->move(zoomed(x, zoom), zoomed(y, zoom));
    if (const int wrapWidth = zoomed(layoutWrap, zoom); wrapWidth > 0) {
        label->setWordWrap(true);
        label->resize(wrapWidth, label->heightForWidth(wrapWidth));
    } else {
        label->adjustSize();
    }
    return label;
}

// The window font for the sheet. The faces that stand in for "MS Sans Serif" run wider than it,
// and the sheet was laid out for its widths: the store row keeps to one line in its 277 pixels and
// the load row ends inside the window. A wider face is set a little closer until the store row
// fits again, so no row runs into the next one.
QFont sheetFont(int zoom) {
    QFont font = windowFont(zoom);
    const ReferenceRow& store = referenceRows[1];
    const QString text = store.meaning();
    const int wrapWidth = zoomed(store.wrapWidth, zoom);
    for (int spacing = 99; spacing >= 90 && QFontMetrics(font).horizontalAdvance(text) > wrapWidth;
         --spacing) {
        font.setLetterSpacing(QFont::PercentageSpacing, spacing);
    }
    return font;
}

// The sheet's size: the window's client area wherever the screen is large enough.
constexpr QSize sheetSize{384, 443};

} // namespace

Tref::Tref(QWidget* parent) : QWidget(parent, Qt::Window) {
    setUpFixedWindow(*this, QStringLiteral("ref"), QStringLiteral("Machine Code Reference"),
                     sheetSize);
}

void Tref::setVisible(bool visible) {
    if (visible && area_ == nullptr) {
        buildSheet();
    }
    QWidget::setVisible(visible);
}

void Tref::setZoom(int percent) {
    if (percent == zoom_) {
        return;
    }
    zoom_ = percent;
    if (area_ == nullptr) {
        return; // built at this zoom when first shown
    }
    delete layout();
    delete area_;
    area_ = nullptr;
    buildSheet();
    fitScreen(nullptr);
}

QSize Tref::zoomedSheet() const {
    return {zoomed(sheetSize.width(), zoom_), zoomed(sheetSize.height(), zoom_)};
}

void Tref::buildSheet() {
    setFont(sheetFont(zoom_));
    // The sheet fills the window exactly; the scroll bars show only on a screen too small for it.
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->viewport()->setBackgroundRole(QPalette::Button);
    auto* sheet = new QWidget(area_);
    sheet->setFixedSize(zoomedSheet());
    for (const auto& [x, text] : {std::pair{8, "Command"}, std::pair{88, "Meaning"}}) {
        QLabel* heading = addLabel(sheet, QString::fromLatin1(text), x, 8, zoom_);
        heading->setFont(blackFont(zoomed(11, zoom_)));
        heading->adjustSize();
    }
    for (const ReferenceRow& row : referenceRows) {
        addLabel(sheet, row.pattern(), 8, row.y, zoom_);
        addLabel(sheet, row.meaning(), row.meaningX, row.y, zoom_, row.wrapWidth);
    }
    area_->setWidget(sheet);
    sheet->setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
}

void Tref::fitScreen(const QWidget* mainWindow) {
    const QScreen* where = mainWindow != nullptr ? mainWindow->screen() : screen();
    if (where == nullptr) {
        return;
    }
    const QMargins frame = expectedFrameMargins(*this, mainWindow);
    const QSize room = where->availableGeometry().size().shrunkBy(frame);
    const QSize sheet = zoomedSheet();
    if (room.width() >= sheet.width() && room.height() >= sheet.height()) {
        setFixedSize(sheet);
        return;
    }
    // The window keeps to the screen; a scroll bar along one side takes room from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
    QSize fitted = sheet.boundedTo(room);
    if (fitted.height() < sheet.height()) {
        fitted.setWidth(std::min(room.width(), sheet.width() + bar));
    }
    if (fitted.width() < sheet.width()) {
        fitted.setHeight(std::min(room.height(), fitted.height() + bar));
    }
    setFixedSize(fitted);
}

void Tref::showReference(const QWidget* mainWindow) {
    if (!placement_.placed()) {
        if (area_ == nullptr) {
            buildSheet();
        }
        fitScreen(mainWindow);
    }
    placement_.place(*this, mainWindow);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace kestrix
