// Step mode: the time from OK on one step message to the next step message painted. Measured on
// the real main window stepping through a countdown, and, as the yardstick, in a plain Qt program
// that shows the same sequence of boxes, made the same way, over the same widgets with nothing
// behind them. Meant for a real display server (scripts/bench-step.sh starts Xvfb).
//
//   bench_step_boxes window|plain [passes of the countdown loop]
#include "plainwindow.h"
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Watches every message box: when one is first painted, it notes the time since the last OK and
// then presses OK, from the box's own event loop as a user would.
class BoxTimer : public QObject {
public:
    BoxTimer() { qApp->installEventFilter(this); }

    std::vector<double> intervals; // milliseconds from an OK to the next box painted

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                current_ = box;
                painted_ = false;
            }
        } else if (event->type() == QEvent::Paint && watched == current_ && !painted_) {
            painted_ = true;
            if (okAt_) {
                intervals.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - *okAt_).count());
            }
            // After this paint pass, the box's own and its children's.
            QMetaObject::invokeMethod(
                this,
                [this, box = current_] {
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
    QPointer<QMessageBox> current_;
    bool painted_ = false;
    std::optional<Clock::time_point> okAt_;
};

// LOAD 5, SUB 6, STORE 5, JUMPPOS 0, STOP, the count, 1.
constexpr std::string_view countdownCells[] = {"00000101", "00110110", "00100101", "10110000",
                                               "11110000", "",         "00000001", "00000000"};

std::string binary(int n) {
    std::string text(8, '0');
    for (int i = 0; i < 8; ++i) {
        if ((n & (128 >> i)) != 0) {
            text[static_cast<std::size_t>(i)] = '1';
        }
    }
    return text;
}

// The step messages of the countdown from `passes`.
std::vector<QString> countdownMessages(int passes) {
    std::vector<QString> messages;
    for (int i = 0; i < passes; ++i) {
        for (const char* step :
             {"Step 0: 0000.0101", "Step 1: 0011.0110", "Step 2: 0010.0101", "Step 3: 1011.0000"}) {
            messages.push_back(QString::fromLatin1(step));
        }
    }
    messages.push_back(QStringLiteral("Step 4: 1111.0000"));
    return messages;
}

bool stepTheWindow(int passes) {
    kestrix::Program program;
    program.show();
    kestrix::TForm1& window = program.mainWindow();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    for (int i = 0; i < kestrix::cellCount; ++i) {
        window.machine().setCell(i, i == 5 ? binary(passes) : std::string(countdownCells[i]));
    }
    auto* stepbtn = window.findChild<QPushButton*>(QStringLiteral("stepbtn"));
    QTest::mouseClick(stepbtn, Qt::LeftButton);
    return window.machine().cell(5) == "00000000";
}

// The same boxes as the window's step messages: plain, modal, titled, one OK.
bool showThePlainBoxes(int passes) {
    QMainWindow window;
    kestrix::bench::buildPlainWindow(window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    for (const QString& text : countdownMessages(passes)) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kestrix : CPU"), text, QMessageBox::Ok,
                        &window);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "window" && mode != "plain") {
        std::fprintf(stderr, "usage: bench_step_boxes window|plain [passes]\n");
        return 2;
    }
    const int passes = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 255) : 25;

    QApplication app(argc, argv);
    BoxTimer timer;
    if (!(mode == "window" ? stepTheWindow(passes) : showThePlainBoxes(passes))) {
        std::fprintf(stderr, "the run did not go as expected\n");
        return 1;
    }
    std::vector<double> ms = timer.intervals;
    if (ms.size() != countdownMessages(passes).size() - 1) {
        std::fprintf(stderr, "%zu intervals for %zu boxes\n", ms.size(),
                     countdownMessages(passes).size());
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 != 0 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(n);
    std::printf("step boxes (%s), OK to the next box painted: median %.3f ms, mean %.3f ms, "
                "min %.3f ms, max %.3f ms over %zu boxes\n",
                argv[1], median, mean, ms.front(), ms.back(), n);
    return 0;
}
