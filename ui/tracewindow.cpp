#include "ui/tracewindow.h"

#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "cpu/wordtip.h"
#include "files/atomicwrite.h"
#include "files/document.h"
#include "ui/diagram.h"
#include "ui/errorreport.h"
#include "ui/fieldtips.h"
#include "ui/fixedwindow.h"
#include "ui/fonts.h"
#include "ui/latin1.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStaticText>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

namespace kestrix {

namespace {

// The register each column shows, for the columns that show one: CIR, then the registers in the
// trace's order.
constexpr std::optional<Register> columnRegister(int column) {
    if (column == TraceTable::cir) {
        return Register::cir;
    }
    const int shown = column - TraceTable::pc;
    if (shown >= 0 && shown < static_cast<int>(traceOrder.size())) {
        return traceOrder[static_cast<std::size_t>(shown)];
    }
    return std::nullopt;
}
// The columns' names say the same.
static_assert(TraceTable::changed - TraceTable::pc == traceOrder.size() &&
              columnRegister(TraceTable::pc) == Register::pc &&
              columnRegister(TraceTable::mar) == Register::mar &&
              columnRegister(TraceTable::mrb) == Register::mrb &&
              columnRegister(TraceTable::mwb) == Register::mwb &&
              columnRegister(TraceTable::cu) == Register::cu &&
              columnRegister(TraceTable::accu1) == Register::accu1 &&
              columnRegister(TraceTable::accu2) == Register::accu2);

QString heading(int column) {
    if (const std::optional<Register> reg = columnRegister(column)) {
        return latin1(registerLabel(*reg));
    }
    switch (column) {
    case TraceTable::step:
        return QStringLiteral("Step");
    case TraceTable::cell:
        return QStringLiteral("Cell");
    case TraceTable::instruction:
        return QStringLiteral("Instruction");
    case TraceTable::changed:
        return QStringLiteral("Cell changed");
    default:
        return {};
    }
}

struct ExportFormat {
    const char* filter;
    const char* suffix;
    TraceFormat format;
};
constexpr std::array<ExportFormat, 3> exportFormats{{
    {"CSV table (*.csv)", "csv", TraceFormat::csv},
    {"Markdown table (*.md)", "md", TraceFormat::markdown},
    {"HTML page (*.html)", "html", TraceFormat::html},
}};

// The format a file name asks for by its suffix, else the one of the dialog's chosen filter.
TraceFormat formatFor(const QString& path, const QString& filter) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("markdown")) {
        return TraceFormat::markdown;
    }
    if (suffix == QLatin1String("htm")) {
        return TraceFormat::html;
    }
    for (const ExportFormat& format : exportFormats) {
        if (suffix == QLatin1String(format.suffix)) {
            return format.format;
        }
    }
    for (const ExportFormat& format : exportFormats) {
        if (filter == QLatin1String(format.filter)) {
            return format.format;
        }
    }
    return TraceFormat::csv;
}

// A run's heading and the row of how it ended: one text across the row.
bool across(const TraceTable& table, const QModelIndex& index) {
    return !index.parent().isValid() || table.isEndRow(index);
}

// Leaves the texts that go across their row to the view, and draws the others from glyphs laid
// out once: a table shows the same few words again and again, and laying out each cell's text
// anew was most of the cost of painting the table. A text that does not fit its cell is drawn as
// usual, cut short.
class AcrossDelegate : public QStyledItemDelegate {
public:
    AcrossDelegate(const TraceTable& table, QObject* parent)
        : QStyledItemDelegate(parent), table_(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        // The style draws the cell without its text; the text follows, where the style puts it.
        const QString shown = std::exchange(item.text, QString());
        // Left-aligned single lines, as the table's texts are; anything else as usual.
        const bool plain = !shown.isEmpty() && item.direction == Qt::LeftToRight &&
                           !item.features.testFlag(QStyleOptionViewItem::WrapText) &&
                           (item.displayAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
        const QStaticText* text = plain ? laidOut(shown, item.font) : nullptr;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
                               .adjusted(margin, 0, -margin, 0);
        if (!shown.isEmpty() && (text == nullptr || text->size().width() > room.width())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        if (text == nullptr) {
            return;
        }
        // The pen and the place the style gives a text.
        QPalette::ColorGroup group =
            item.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !item.state.testFlag(QStyle::State_Active)) {
            group = QPalette::Inactive;
        }
        const QRect place = QStyle::alignedRect(Qt::LayoutDirectionAuto, item.displayAlignment,
                                                text->size().toSize(), room);
        painter->save();
        painter->setClipRect(item.rect);
        painter->setFont(item.font);
        painter->setPen(item.palette.color(group, item.state.testFlag(QStyle::State_Selected)
                                                      ? QPalette::HighlightedText
                                                      : QPalette::Text));
        painter->drawStaticText(QPoint(room.x(), place.top()), *text);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (across(table_, index)) {
            option->text.clear();
        }
    }

private:
    // The text laid out in the font, kept for the next cell that shows it. A few fonts (a changed
    // text is bold) and a few thousand texts are kept; then they are laid out again.
    const QStaticText* laidOut(const QString& text, const QFont& font) const {
        auto kept = std::find_if(laid_.begin(), laid_.end(),
                                 [&font](const LaidOut& each) { return each.font == font; });
        if (kept == laid_.end()) {
            if (laid_.size() >= maxFonts) {
                laid_.clear();
            }
            laid_.push_back({font, {}});
            kept = laid_.end() - 1;
        }
        QHash<QString, QStaticText>& texts = kept->texts;
        if (texts.size() >= maxTexts) {
            texts.clear();
        }
        auto found = texts.find(text);
        if (found == texts.end()) {
            QStaticText laid(text);
            laid.setTextFormat(Qt::PlainText);
            laid.prepare(QTransform(), font);
            found = texts.insert(text, laid);
        }
        return &found.value();
    }

    struct LaidOut {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    static constexpr std::size_t maxFonts = 4;
    static constexpr qsizetype maxTexts = 4096;
    const TraceTable& table_;
    mutable std::vector<LaidOut> laid_;
};

// The view's scroll bars, drawn from a picture of themselves while they look the same. Each Run
// and each step's row lay the view out again, which has them painted again although they look as
// they did (the handle stays at the bottom at its least length). Their style fills the grooves in
// strips that Qt hands to its thread pool, which costs more than painting the table's rows;
// copying a picture does not. Under the mouse or while a button is held, a bar is drawn as usual:
// its look then follows the mouse.
class TraceScrollBar : public QScrollBar {
public:
    TraceScrollBar(Qt::Orientation orientation, QWidget* parent)
        : QScrollBar(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        const Look now{style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                               QStyle::SC_ScrollBarSlider, this),
                       option.rect,
                       option.state,
                       option.direction,
                       option.sliderValue == option.minimum,
                       option.sliderValue == option.maximum,
                       option.palette.cacheKey(),
                       style(),
                       devicePixelRatio()};
        if (!drawn_ || *drawn_ != now) {
            picture_ = QPixmap(size() * now.ratio);
            picture_.setDevicePixelRatio(now.ratio);
            picture_.fill(Qt::transparent);
            QPainter painter(&picture_);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
            drawn_ = now;
        }
        QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    // What the bar's picture depends on.
    struct Look {
        QRect handle;
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool atMinimum = false;
        bool atMaximum = false;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        qreal ratio = 1;
        bool operator==(const Look&) const = default;
    };

    QPixmap picture_;
    std::optional<Look> drawn_;
};

// The view of the trace table. New rows of a run that is shown open are laid out with that run
// alone: the tree view would lay out every row of every run again for each of them.
//
// A run's heading and how it ended are texts across the row; the view paints them so rather than
// keeping a list of spanned rows, which it would look each row up in at every layout.
class TraceView : public QTreeView {
public:
    TraceView(TraceTable& table, QWidget* parent) : QTreeView(parent), table_(table) {
        setItemDelegate(new AcrossDelegate(table, this));
        setVerticalScrollBar(new TraceScrollBar(Qt::Vertical, this));
        setHorizontalScrollBar(new TraceScrollBar(Qt::Horizontal, this));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only the runs have rows under them: `*` opens the current one, without keeping every
        // instruction's row as opened too.
        if (event->key() == Qt::Key_Asterisk && currentIndex().isValid()) {
            const QModelIndex current = currentIndex().siblingAtColumn(0);
            expand(current.parent().isValid() ? current.parent() : current);
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        QTreeView::drawRow(painter, option, index); // its cells stay empty
        if (!across(table_, index)) {
            return;
        }
        const QModelIndex first = index.siblingAtColumn(0);
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const int left = visualRect(first).left() + margin;
        const QRect text(left, option.rect.top(), viewport()->width() - left - margin,
                         option.rect.height());
        const bool selected = selectionModel()->isSelected(first);
        const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(first.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }

    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        if (!parent.isValid() || !isExpanded(parent)) {
            QTreeView::rowsInserted(parent, start, end);
            return;
        }
        QAbstractItemView::rowsInserted(parent, start, end);
        // Closing and opening the run again lays out its rows; the place in the table stays.
        const int scrolled = verticalScrollBar()->value();
        collapse(parent);
        expand(parent);
        verticalScrollBar()->setValue(scrolled);
    }

private:
    const TraceTable& table_;
};

// The children's ids are the runs' numbers times an odd constant (so that each id has one
// number), the number found again by the constant's inverse modulo the id's range.
constexpr quintptr idFactor = static_cast<quintptr>(0x9E3779B97F4A7C15ULL);
constexpr quintptr inverseOf(quintptr odd) {
    quintptr x = odd; // right in its lowest 3 bits; each step doubles the bits that are right
    for (int i = 0; i < 6; ++i) {
        x *= 2 - odd * x;
    }
    return x;
}
constexpr quintptr idInverse = inverseOf(idFactor);
static_assert(idFactor * idInverse == 1);

} // namespace

// Inline: the view asks for every row's index at each layout of the table.
inline quintptr TraceTable::idOf(quint64 number) {
    return static_cast<quintptr>(number) * idFactor;
}

inline quint64 TraceTable::numberOf(quintptr id) {
    return id * idInverse;
}

QColor traceChangeColour(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128 ? toQt(traceChangeOnDark)
                                                           : toQt(traceChangeOnLight);
}

// --- TraceTable ------------------------------------------------------------------------------

TraceTable::TraceTable(QObject* parent) : QAbstractItemModel(parent) {}

void TraceTable::beginRun(const MachineState& state, bool stepping) {
    if (groups_.size() >= static_cast<std::size_t>(runLimit)) {
        const int drop = static_cast<int>(groups_.size()) - runLimit + 1;
        beginRemoveRows({}, 0, drop - 1);
        groups_.erase(groups_.begin(), groups_.begin() + drop);
        endRemoveRows();
        // Every run's heading says its place, as the exported tables number them.
        if (!groups_.empty()) {
            emit dataChanged(index(0, 0), index(static_cast<int>(groups_.size()) - 1, 0));
        }
    }
    Group group;
    for (int r = 0; r < registerCount; ++r) {
        group.before[static_cast<std::size_t>(r)] = traceText(state.reg(static_cast<Register>(r)));
    }
    group.stepping = stepping;
    group.number = nextNumber_++;
    const int row = static_cast<int>(groups_.size());
    beginInsertRows({}, row, row);
    groups_.push_back(std::move(group));
    endInsertRows();
}

void TraceTable::showRows(const TraceRun& current) {
    if (groups_.empty() || groups_.back().ended) {
        return;
    }
    Group& group = groups_.back();
    const auto have = static_cast<std::size_t>(group.shown);
    if (current.size() <= have) {
        return;
    }
    group.run.append(current, have);
    appendRows(group, static_cast<int>(current.size() - have));
}

void TraceTable::endRun(TraceRun run) {
    if (groups_.empty() || groups_.back().ended) {
        return;
    }
    Group& group = groups_.back();
    const int count = static_cast<int>(run.size()) - group.shown;
    const int first = group.shown;
    const QModelIndex parent = index(static_cast<int>(groups_.size()) - 1, 0);
    // The new rows and the end row come in one insertion.
    beginInsertRows(parent, first, first + std::max(count, 0));
    group.run = std::move(run);
    group.shown = static_cast<int>(group.run.size());
    group.ended = true;
    endInsertRows();
}

void TraceTable::appendRows(Group& group, int count) {
    const int position = static_cast<int>(&group - groups_.data());
    beginInsertRows(index(position, 0), group.shown, group.shown + count - 1);
    group.shown += count;
    endInsertRows();
}

void TraceTable::clear() {
    beginResetModel();
    groups_.clear();
    endResetModel();
}

std::vector<TraceRun> TraceTable::runs() const {
    std::vector<TraceRun> runs;
    runs.reserve(groups_.size());
    for (const Group& group : groups_) {
        runs.push_back(group.run); // it holds the rows shown, no more
    }
    return runs;
}

const TraceTable::Group* TraceTable::groupOf(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0 || groups_.empty()) {
        return nullptr;
    }
    // Runs go only from the front, so their numbers run on without gaps.
    const quint64 position = numberOf(child.internalId()) - groups_.front().number;
    return position < groups_.size() ? &groups_[static_cast<std::size_t>(position)] : nullptr;
}

QModelIndex TraceTable::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columns) {
        return {};
    }
    if (!parent.isValid()) {
        return row < static_cast<int>(groups_.size()) ? createIndex(row, column, quintptr(0))
                                                      : QModelIndex();
    }
    if (parent.internalId() != 0 || parent.row() >= static_cast<int>(groups_.size())) {
        return {};
    }
    const Group& group = groups_[static_cast<std::size_t>(parent.row())];
    if (row >= group.shown + (group.ended ? 1 : 0)) {
        return {};
    }
    return createIndex(row, column, idOf(group.number));
}

QModelIndex TraceTable::parent(const QModelIndex& child) const {
    const Group* group = groupOf(child);
    if (group == nullptr) {
        return {};
    }
    return createIndex(static_cast<int>(group - groups_.data()), 0, quintptr(0));
}

int TraceTable::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(groups_.size());
    }
    if (parent.internalId() != 0 || parent.column() != 0 ||
        parent.row() >= static_cast<int>(groups_.size())) {
        return 0;
    }
    const Group& group = groups_[static_cast<std::size_t>(parent.row())];
    return group.shown + (group.ended ? 1 : 0);
}

int TraceTable::columnCount(const QModelIndex& /*parent*/) const {
    return columns;
}

Qt::ItemFlags TraceTable::flags(const QModelIndex& index) const {
    // The view asks twice for every row at each layout of the table: the answer needs no lookup.
    if (!index.isValid() || index.model() != this) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.internalId() != 0) {
        flags |= Qt::ItemNeverHasChildren; // and the view keeps nothing for opening it
    }
    return flags;
}

void TraceTable::setDecimal(bool decimal) {
    if (decimal == decimal_) {
        return;
    }
    decimal_ = decimal;
    for (int position = 0; position < static_cast<int>(groups_.size()); ++position) {
        const QModelIndex run = index(position, 0);
        const int rows = rowCount(run);
        if (rows > 0) {
            emit dataChanged(index(0, 0, run), index(rows - 1, columns - 1, run),
                             {Qt::DisplayRole});
        }
    }
}

bool TraceTable::isEndRow(const QModelIndex& index) const {
    const Group* group = groupOf(index);
    return group != nullptr && group->ended && index.row() == group->shown;
}

QVariant TraceTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (index.internalId() == 0) {
        if (index.row() >= static_cast<int>(groups_.size())) {
            return {};
        }
        return runData(index.row(), groups_[static_cast<std::size_t>(index.row())], index.column(),
                       role);
    }
    const Group* group = groupOf(index);
    if (group == nullptr) {
        return {};
    }
    return rowData(*group, index.row(), index.column(), role);
}

QVariant TraceTable::runData(int position, const Group& group, int column, int role) const {
    if (role != Qt::DisplayRole || column != 0) {
        return {};
    }
    QString heading = QStringLiteral("Run %1").arg(position + 1);
    if (group.stepping) {
        heading += QStringLiteral(" (Step)");
    }
    return heading;
}

QVariant TraceTable::rowData(const Group& group, int row, int column, int role) const {
    if (row == group.shown) { // how the run ended, across the row
        if (role == Qt::DisplayRole && column == 0) {
            return QString::fromStdString(describeEnd(group.run));
        }
        return {};
    }
    const TraceRun& run = group.run;
    const auto i = static_cast<std::size_t>(row);
    const std::optional<Register> reg = columnRegister(column);
    const std::string_view text = reg ? run.text(i, *reg) : std::string_view();
    const auto before = [&](Register r) -> std::string_view {
        return i == 0 ? std::string_view(group.before[static_cast<std::size_t>(r)])
                      : run.text(i - 1, r);
    };
    const bool changedText =
        reg ? text != before(*reg) : column == changed && run.changedCell(i) >= 0;

    const auto word = [this](std::string_view text) {
        return decimal_ ? withValue(text) : std::string(shownText(text));
    };
    switch (role) {
    case Qt::DisplayRole:
        if (reg) {
            return latin1(word(text));
        }
        switch (column) {
        case step:
            return row + 1;
        case cell:
            return latin1(cellAddress(run.cell(i)));
        case instruction:
            return latin1(run.name(i));
        case changed:
            return run.changedCell(i) < 0
                       ? QString()
                       : latin1(changedCellText(run.changedCell(i), word(run.oldText(i)),
                                                word(run.newText(i))));
        default:
            return {};
        }
    case changedRole:
        return changedText;
    case Qt::FontRole:
        if (changedText) {
            QFont bold; // only the weight: the rest is the view's font
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (changedText) {
            return traceChangeColour(QGuiApplication::palette());
        }
        return {};
    case Qt::AccessibleDescriptionRole: {
        // What the tooltip reads, for a screen reader; "changed" first for a marked text.
        QStringList lines;
        if (changedText) {
            lines << QStringLiteral("changed");
        }
        if (reg) {
            lines << latin1(wordTip(text, registerName(*reg).field));
        }
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
    }
    case Qt::ToolTipRole:
        if (reg) {
            return richToolTip(wordTip(text, registerName(*reg).field));
        }
        return {};
    default:
        return {};
    }
}

QVariant TraceTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columns) {
        return {};
    }
    return heading(section);
}

// --- TraceFeed -------------------------------------------------------------------------------

TraceFeed::TraceFeed(TraceTable& table, const MachineState& state, bool stepping)
    : table_(table), recorder_(state), stepping_(stepping) {
    table_.beginRun(state, stepping);
}

void TraceFeed::instructionEnded(int cell, int storedCell, bool jumped) {
    recorder_.instructionEnded(cell, storedCell, jumped);
    // A run shows nothing until it ends; a step run shows each row before the next message.
    if (stepping_) {
        table_.showRows(recorder_.current());
    }
}

void TraceFeed::finish(const RunResult& result) {
    recorder_.finish(result);
    table_.endRun(recorder_.take());
}

// --- TraceWindow -----------------------------------------------------------------------------

TraceWindow::TraceWindow(QWidget* parent) : QWidget(parent, Qt::Window), table_(this) {
    setObjectName(QStringLiteral("trace"));
    setWindowTitle(QStringLiteral("Trace - ") + titleText());
    // A side window: closing the main window ends the application while it is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(windowFont());
}

void TraceWindow::setVisible(bool visible) {
    if (visible && view_ == nullptr) {
        build();
    }
    QWidget::setVisible(visible);
}

void TraceWindow::build() {
    view_ = new TraceView(table_, this);
    view_->setObjectName(QStringLiteral("traceTable"));
    view_->setModel(&table_);
    view_->setUniformRowHeights(true);
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->header()->setSectionsMovable(false);
    view_->header()->setStretchLastSection(true);
    view_->installEventFilter(this);

    clear_ = new QPushButton(QStringLiteral("&Clear"), this);
    clear_->setObjectName(QStringLiteral("clearbtn"));
    export_ = new QPushButton(QStringLiteral("&Export\u2026"), this);
    export_->setObjectName(QStringLiteral("exportbtn"));
    for (QPushButton* button : {clear_, export_}) {
        button->setAutoDefault(false);
    }
    connect(clear_, &QPushButton::clicked, &table_, &TraceTable::clear);
    connect(export_, &QPushButton::clicked, this, &TraceWindow::exportTrace);
    decimal_ = new QCheckBox(QStringLiteral("&Decimal"), this);
    decimal_->setObjectName(QStringLiteral("decimal"));
    connect(decimal_, &QCheckBox::toggled, this, [this](bool on) {
        table_.setDecimal(on);
        setColumnWidths();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(decimal_);
    buttons->addStretch();
    buttons->addWidget(clear_);
    buttons->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);

    // What came before the first showing, then every new row as it comes.
    for (int row = 0; row < table_.rowCount(); ++row) {
        followNewRows({}, row);
        const QModelIndex run = table_.index(row, 0);
        for (int child = 0; child < table_.rowCount(run); ++child) {
            followNewRows(run, child);
        }
    }
    connect(&table_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    followNewRows(parent, row);
                }
                view_->scrollTo(table_.index(last, 0, parent));
                enableCommands();
            });
    connect(&table_, &QAbstractItemModel::modelReset, this, &TraceWindow::enableCommands);
    enableCommands();

    const int total = setColumnWidths();
    const int frame =
        2 * view_->frameWidth() + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margins = layout->contentsMargins();
    wantedSize_ = QSize(total + frame + margins.left() + margins.right(), 360);
    resize(wantedSize_);
    scrollToNewest();
}

int TraceWindow::setColumnWidths() {
    // Columns wide enough for a word in bold, the heading's width at least; the Step column for
    // a long run's numbers beside the two levels of indentation of an instruction's row.
    QFont bold = view_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int padding = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const auto widthFor = [&](const QString& text) {
        return metrics.horizontalAdvance(text) + padding;
    };
    const std::string word = table_.decimal() ? withValue("00000000") + "00" : "00000000";
    int total = 0;
    for (int column = 0; column < TraceTable::columns; ++column) {
        QString sample = latin1(word);
        if (column == TraceTable::step) {
            sample = QStringLiteral("00000");
        } else if (column == TraceTable::cell) {
            sample = QStringLiteral("0000");
        } else if (column == TraceTable::instruction) {
            sample = QStringLiteral("JUMPFULL");
        } else if (column == TraceTable::changed) {
            sample = latin1(changedCellText(0, word, word));
        }
        int width = std::max(widthFor(sample),
                             widthFor(table_.headerData(column, Qt::Horizontal).toString()));
        if (column == TraceTable::step) {
            width += 2 * view_->indentation();
        }
        view_->setColumnWidth(column, width);
        total += width;
    }
    return total;
}

void TraceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scrollToNewest(); // also of the runs made while it was hidden
}

void TraceWindow::scrollToNewest() {
    // The newest row is the current one as well, where Home, Page Up and the arrows start from.
    const int runs = table_.rowCount();
    if (runs == 0) {
        return;
    }
    const QModelIndex run = table_.index(runs - 1, 0);
    const int rows = table_.rowCount(run);
    const QModelIndex newest = rows > 0 ? table_.index(rows - 1, 0, run) : run;
    view_->selectionModel()->setCurrentIndex(newest, QItemSelectionModel::NoUpdate);
    view_->scrollToBottom();
}

void TraceWindow::enableCommands() {
    // While a run goes on, the table is the run's: nothing takes it away or writes it half done.
    const bool idle = !table_.running();
    clear_->setEnabled(idle);
    export_->setEnabled(idle);
}

QSize TraceWindow::sizeHint() const {
    return wantedSize_.isValid() ? wantedSize_ : QWidget::sizeHint();
}

void TraceWindow::followNewRows(const QModelIndex& parent, int row) {
    if (!parent.isValid()) {
        view_->expand(table_.index(row, 0)); // a new run
    }
}

bool TraceWindow::eventFilter(QObject* watched, QEvent* event) {
    // Copy takes the selected rows when there are some; else it is the main window's Copy.
    if (watched == view_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) && view_->selectionModel()->hasSelection()) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                QGuiApplication::clipboard()->setText(selectedText());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString TraceWindow::selectedText() const {
    if (view_ == nullptr) {
        return {};
    }
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    // In the table's order: by run, the heading before its rows.
    const auto place = [](const QModelIndex& index) {
        return index.parent().isValid() ? std::pair(index.parent().row(), index.row())
                                        : std::pair(index.row(), -1);
    };
    std::sort(rows.begin(), rows.end(),
              [&place](const QModelIndex& a, const QModelIndex& b) { return place(a) < place(b); });
    QStringList lines;
    QStringList headings;
    for (int column = 0; column < TraceTable::columns; ++column) {
        headings << table_.headerData(column, Qt::Horizontal).toString();
    }
    lines << headings.join(QLatin1Char('\t'));
    for (const QModelIndex& row : rows) {
        if (!row.parent().isValid() || table_.isEndRow(row)) {
            lines << row.data().toString(); // a run's heading, how it ended: one text
            continue;
        }
        QStringList texts;
        for (int column = 0; column < TraceTable::columns; ++column) {
            texts << row.siblingAtColumn(column).data().toString();
        }
        lines << texts.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TraceWindow::showTrace(const QWidget& mainWindow) {
    if (!placed_) {
        placed_ = true;
        ensurePolished();
        if (view_ == nullptr) {
            build();
        }
        // Beside the main window, made smaller (the table scrolls) where no side has room for
        // it whole, so that the diagram stays in view.
        placeWindowShrinking(*this, mainWindow, minimumSizeHint().expandedTo(QSize(240, 120)));
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TraceWindow::exportTrace() {
    reportFailures(this, [this] {
        QFileDialog dialog(this, QStringLiteral("Export Trace"),
                           fileDialogSettings(FileDialogKind::save).directory);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList filters;
        for (const ExportFormat& format : exportFormats) {
            filters << QString::fromLatin1(format.filter);
        }
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(QString::fromLatin1(exportFormats.front().suffix));
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            for (const ExportFormat& format : exportFormats) {
                if (filter == QLatin1String(format.filter)) {
                    dialog.setDefaultSuffix(QString::fromLatin1(format.suffix));
                }
            }
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return;
        }
        const QString path = dialog.selectedFiles().constFirst();
        const std::vector<TraceRun> runs = table_.runs();
        writeFileAtomically(path, writeTrace(runs, formatFor(path, dialog.selectedNameFilter())));
    });
}

} // namespace kestrix
