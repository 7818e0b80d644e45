#include "ui/tracewindow.h"

#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "files/atomicwrite.h"
#include "files/document.h"
#include "ui/diagram.h"
#include "ui/errorreport.h"
#include "ui/fieldtips.h"
#include "ui/fixedwindow.h"
#include "ui/fonts.h"
#include "ui/latin1.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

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

} // namespace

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
    group.id = nextId_++;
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
    // Runs go only from the front, so their ids run on without gaps.
    const quint64 position = child.internalId() - groups_.front().id;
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
    return createIndex(row, column, quintptr(group.id));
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

    switch (role) {
    case Qt::DisplayRole:
        if (reg) {
            return latin1(shownText(text));
        }
        switch (column) {
        case step:
            return row + 1;
        case cell:
            return latin1(cellAddress(run.cell(i)));
        case instruction:
            return latin1(run.name(i));
        case changed:
            return run.changedCell(i) < 0 ? QString()
                                          : latin1(changedCellText(run.changedCell(i),
                                                                   run.oldText(i), run.newText(i)));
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
    case Qt::AccessibleDescriptionRole:
        return changedText ? QStringLiteral("changed") : QVariant();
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
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("traceTable"));
    view_->setModel(&table_);
    view_->setUniformRowHeights(true);
    view_->setAllColumnsShowFocus(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->header()->setSectionsMovable(false);
    view_->header()->setStretchLastSection(true);

    // Columns wide enough for a word in bold, the heading's width at least.
    QFont bold = view_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int padding = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const auto widthFor = [&](const QString& text) {
        return metrics.horizontalAdvance(text) + padding;
    };
    int total = 0;
    for (int column = 0; column < TraceTable::columns; ++column) {
        QString sample = QStringLiteral("00000000");
        if (column == TraceTable::step || column == TraceTable::cell) {
            sample = QStringLiteral("0000");
        } else if (column == TraceTable::instruction) {
            sample = QStringLiteral("JUMPFULL");
        } else if (column == TraceTable::changed) {
            sample = latin1(changedCellText(0, "00000000", "00000000"));
        }
        int width = std::max(widthFor(sample),
                             widthFor(table_.headerData(column, Qt::Horizontal).toString()));
        if (column == 0) {
            width += view_->indentation();
        }
        view_->setColumnWidth(column, width);
        total += width;
    }

    auto* clear = new QPushButton(QStringLiteral("&Clear"), this);
    clear->setObjectName(QStringLiteral("clearbtn"));
    auto* exportButton = new QPushButton(QStringLiteral("&Export\u2026"), this);
    exportButton->setObjectName(QStringLiteral("exportbtn"));
    for (QPushButton* button : {clear, exportButton}) {
        button->setAutoDefault(false);
    }
    connect(clear, &QPushButton::clicked, &table_, &TraceTable::clear);
    connect(exportButton, &QPushButton::clicked, this, &TraceWindow::exportTrace);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(exportButton);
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
            });
    view_->scrollToBottom();

    const int frame =
        2 * view_->frameWidth() + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margins = layout->contentsMargins();
    wantedSize_ = QSize(total + frame + margins.left() + margins.right(), 360);
    resize(wantedSize_);
}

void TraceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    view_->scrollToBottom(); // the newest row, also of the runs made while it was hidden
}

QSize TraceWindow::sizeHint() const {
    return wantedSize_.isValid() ? wantedSize_ : QWidget::sizeHint();
}

void TraceWindow::followNewRows(const QModelIndex& parent, int row) {
    if (!parent.isValid()) {
        view_->setFirstColumnSpanned(row, parent, true); // the run's heading
        view_->expand(table_.index(row, 0));
    } else if (table_.isEndRow(table_.index(row, 0, parent))) {
        view_->setFirstColumnSpanned(row, parent, true);
    }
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
