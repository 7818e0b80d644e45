#pragma once

#include "cpu/cycle.h"
#include "cpu/machine.h"
#include "trace/trace.h"

#include <QAbstractItemModel>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QPalette;
class QPushButton;
class QTreeView;

namespace kestrix {

// The trace table of the runs since it was last cleared, grouped by run: each run is a top-level
// row ("Run 2 (Step)") whose children are its instructions, one row each with the registers as
// the instruction left them, and last a row that says how the run ended. New rows are appended
// as they come; the table never rebuilds itself for a step. It holds the last runLimit runs.
class TraceTable : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr int runLimit = static_cast<int>(traceRunLimit);
    enum Column { step, cell, cir, instruction, pc, mar, mrb, mwb, cu, accu1, accu2, changed };
    static constexpr int columns = changed + 1;
    // True for a text that changed against the row before (for the first row of a run, against
    // the registers as the run found them); the view marks it.
    static constexpr int changedRole = Qt::UserRole + 1;

    explicit TraceTable(QObject* parent = nullptr);

    // A run begins on this machine: a new group, and the oldest goes beyond the limit.
    void beginRun(const MachineState& state, bool stepping);
    // Shows the rows of the running run that are not shown yet.
    void showRows(const TraceRun& current);
    // The run has ended: the table takes it over, shows its last rows and how it ended.
    void endRun(TraceRun run);
    void clear();

    // The runs shown, oldest first, as the trace writers take them.
    std::vector<TraceRun> runs() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // True for the row that says how its run ended (its text spans the row).
    bool isEndRow(const QModelIndex& index) const;
    // True while a run is going on: its last rows are still to come.
    bool running() const { return !groups_.empty() && !groups_.back().ended; }

    // Words shown with their values ("00000101 (5)") rather than alone.
    void setDecimal(bool decimal);
    bool decimal() const { return decimal_; }

private:
    struct Group {
        TraceRun run;
        std::array<WordText, registerCount> before; // the registers as the run found them, as
                                                    // the trace keeps texts
        bool stepping = false;
        bool ended = false;
        int shown = 0;      // instruction rows shown
        quint64 number = 0; // counts the runs since the table began, for the children's ids
    };

    // The children's internal id: the run's number spread over the whole range, as the view's
    // persistent indexes are hashed by row, column and id and small neighbouring ids crowd
    // together.
    static quintptr idOf(quint64 number);
    static quint64 numberOf(quintptr id);

    const Group* groupOf(const QModelIndex& child) const;
    void appendRows(Group& group, int count);
    QVariant runData(int position, const Group& group, int column, int role) const;
    QVariant rowData(const Group& group, int row, int column, int role) const;

    std::vector<Group> groups_;
    quint64 nextNumber_ = 1;
    bool decimal_ = false;
};

// Follows a run for the trace table: records it with the trace recorder and hands the table
// what it needs: in step mode each instruction's row as it ends, before the next step message;
// for a run at once only the whole run, once finish() has its result.
class TraceFeed : public CycleObserver {
public:
    TraceFeed(TraceTable& table, const MachineState& state, bool stepping);
    void instructionEnded(int cell, int storedCell, bool jumped) override;
    void finish(const RunResult& result);

private:
    TraceTable& table_;
    TraceRecorder recorder_;
    bool stepping_;
};

// The colour of a marked text on this palette's base: dark on a light base, light on a dark one.
QColor traceChangeColour(const QPalette& palette);

// The Trace window: the trace table with Clear and Export…, beside the main window. Only the
// Trace command shows it and brings it to the front; runs and steps add rows without touching
// the focus. Closing it hides it.
class TraceWindow : public QWidget {
    Q_OBJECT

public:
    explicit TraceWindow(QWidget* parent = nullptr);

    TraceTable& table() { return table_; }

    // Shows the window beside `mainWindow` the first time and where the user left it afterwards,
    // and brings it to the front.
    void showTrace(const QWidget& mainWindow);

    // The window is filled in when it is first shown, which keeps it out of the start-up.
    void setVisible(bool visible) override;
    // Wide enough for every column, once it is filled in.
    QSize sizeHint() const override;

    // The selected rows as a spreadsheet takes them: the headings, then one line a row, the
    // columns parted by tabs.
    QString selectedText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    int setColumnWidths();
    void exportTrace();
    void followNewRows(const QModelIndex& parent, int last);
    void scrollToNewest();
    void enableCommands();

    TraceTable table_;
    QTreeView* view_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* export_ = nullptr;
    QCheckBox* decimal_ = nullptr;
    QSize wantedSize_;
    bool placed_ = false;
};

} // namespace kestrix
