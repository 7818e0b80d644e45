// The Trace window over a full table: 100 runs kept of a loop of 1,276 instructions (127,800
// rows), the window open. Times a Run click to the main and the Trace window repainted as the
// event loop repaints them next (what the Run changed), and in a Step run the OK on one step
// message to the next message and the Trace window painted; then the same after `*` has opened
// every run's whole subtree. Prints the medians in milliseconds.
//
//   bench_trace_full [repetitions] [runs to open with *]
#include "ui/mainwindow.h"
#include "ui/program.h"
#include "ui/tracewindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> ms) {
    if (ms.empty()) {
        return 0;
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    return n % 2 != 0 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
}

// Counts cell 6 down to 0 and stops: five instructions a pass.
constexpr std::array<const char*, 8> loop = {
    "00000110", // LOAD 6
    "00110111", // SUB 7
    "00100110", // STORE 6
    "00000110", // LOAD 6
    "10110000", // JUMPPOS 0
    "11110000", // STOP
    "11111111", // the count
    "00000001", // 1
};

// Presses OK on each step message once it is painted, and notes the time from the last OK to
// the next message painted with the Trace window painted after it.
class BoxTimer : public QObject {
public:
    explicit BoxTimer(QWidget& trace) : trace_(trace) { qApp->installEventFilter(this); }

    std::vector<double> intervals;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                current_ = box;
                painted_ = false;
            }
        } else if (event->type() == QEvent::Paint && watched == current_ && !painted_) {
            painted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this, box = current_] {
                    QCoreApplication::sendPostedEvents(&trace_, QEvent::UpdateRequest);
                    if (okAt_) {
                        intervals.push_back(since(*okAt_));
                    }
                    if (box) {
                        okAt_ = Clock::now();
                        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& trace_;
    QPointer<QMessageBox> current_;
    bool painted_ = false;
    std::optional<Clock::time_point> okAt_;
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int toOpen = argc > 2 ? std::atoi(argv[2]) : kestrix::TraceTable::runLimit;

    QApplication app(argc, argv);
    kestrix::Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the main window was not shown\n");
        return 1;
    }
    const auto setLoop = [&window](const char* count) {
        for (int i = 0; i < 8; ++i) {
            window.machine().setCell(i, i == 6 ? count : loop[static_cast<std::size_t>(i)]);
        }
    };
    auto* runbtn = window.findChild<QPushButton*>(QStringLiteral("runbtn"));
    auto* stepbtn = window.findChild<QPushButton*>(QStringLiteral("stepbtn"));
    setLoop(loop[6]);
    const auto clickRun = [&] {
        window.machine().setCell(6, loop[6]);
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(runbtn, Qt::LeftButton);
        // What the event loop does next: paint what the Run marked as changed.
        QCoreApplication::sendPostedEvents(&window.traceWindow(), QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
        return since(start);
    };
    for (int i = 0; i < kestrix::TraceTable::runLimit; ++i) {
        clickRun();
    }
    std::vector<double> hidden;
    for (int i = 0; i < repetitions; ++i) {
        hidden.push_back(clickRun());
    }

    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    kestrix::TraceWindow& trace = window.traceWindow();
    if (!QTest::qWaitForWindowExposed(&trace)) {
        std::fprintf(stderr, "the Trace window was not shown\n");
        return 1;
    }
    auto* view = trace.findChild<QTreeView*>(QStringLiteral("traceTable"));
    const auto measure = [&](const char* what) {
        std::vector<double> runs;
        for (int i = 0; i < repetitions; ++i) {
            runs.push_back(clickRun());
        }
        BoxTimer boxes(trace);
        setLoop("00000101"); // five passes: 26 step messages
        QTest::mouseClick(stepbtn, Qt::LeftButton);
        setLoop(loop[6]);
        // Back to full runs only.
        for (int i = 0; i < 1; ++i) {
            clickRun();
        }
        std::printf("%-36s Run click %8.3f ms, step %8.3f ms (medians of %zu and %zu)\n", what,
                    median(runs), median(boxes.intervals), runs.size(), boxes.intervals.size());
        std::fflush(stdout);
    };
    std::printf("%-36s Run click %8.3f ms\n", "window hidden:", median(hidden));
    measure("window open:");

    // `*` on each run's heading, as a learner opens everything.
    const Clock::time_point start = Clock::now();
    kestrix::TraceTable& table = trace.table();
    const int runs = table.rowCount();
    for (int row = std::max(0, runs - toOpen); row < runs; ++row) {
        view->setCurrentIndex(table.index(row, 0));
        QTest::keyClick(view, Qt::Key_Asterisk);
    }
    QCoreApplication::sendPostedEvents(&trace, QEvent::UpdateRequest);
    std::printf("%-36s %8.3f ms for %d runs\n", "* on the headings:", since(start),
                std::min(toOpen, runs));
    measure("window open, all opened with *:");
    return 0;
}
