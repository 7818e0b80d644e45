// Times a Run of the countdown from 255 on the real main window: from the click on Run to the
// window repainted with the final state, as the event loop repaints it next (only what the Run
// changed). For information it also times the click followed by a repaint of the whole window.
// Cell 5 is typed back to 255 before every repetition.
//
//   bench_run_countdown [repetitions] [changed|whole]
//
// With "changed" or "whole" it times only that repaint (scripts/bench-startup.sh runs it so under
// callgrind, to count the instructions of the Runs alone).
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Counts cell 5 down from 255 to 0 and stops: 255 passes of load, subtract, store and jump.
constexpr std::array<const char*, 8> countdown = {
    "00000101", // LOAD 5
    "00110110", // SUB 6
    "00100101", // STORE 5
    "10110000", // JUMPPOS 0
    "11110000", // STOP
    "11111111", // 255
    "00000001", // 1
    "00000000",
};

template <typename W> W& child(QWidget& window, const QString& name) {
    auto* w = window.findChild<W*>(name);
    if (w == nullptr) {
        throw std::runtime_error("no widget named " + name.toStdString());
    }
    return *w;
}

QLineEdit& cell(QWidget& window, int i) {
    return child<QLineEdit>(window, QStringLiteral("m%1").arg(i));
}

// Types a text into a cell as the user would, replacing what it holds.
void type(QLineEdit& field, const char* text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, QString::fromLatin1(text));
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QApplication app(argc, argv);
    kestrix::Program program;
    program.show();
    QWidget& window = program.mainWindow();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the main window was not shown\n");
        return 1;
    }
    for (int i = 0; i < 8; ++i) {
        type(cell(window, i), countdown[i]);
    }
    auto& runbtn = child<QPushButton>(window, QStringLiteral("runbtn"));
    QLineEdit& m5 = cell(window, 5);

    // Milliseconds from the click to the repainted window, one per repetition, sorted.
    const auto timeRuns = [&](bool wholeWindow) {
        std::vector<double> ms;
        ms.reserve(repetitions);
        for (int r = 0; r < repetitions; ++r) {
            type(m5, countdown[5]);
            if (m5.text() != QLatin1String(countdown[5])) {
                throw std::runtime_error("cell 5 did not take the typed 255");
            }
            // The focus leaves the cell here, not inside the timed click.
            runbtn.setFocus();
            QCoreApplication::processEvents();

            const auto start = std::chrono::steady_clock::now();
            QTest::mouseClick(&runbtn, Qt::LeftButton);
            if (wholeWindow) {
                window.repaint();
            } else {
                // What the event loop does next: paint what the Run marked as changed.
                QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
            }
            const auto end = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());

            if (m5.text() != QLatin1String("00000000")) {
                throw std::runtime_error("the countdown left cell 5 at " + m5.text().toStdString());
            }
        }
        std::sort(ms.begin(), ms.end());
        return ms;
    };
    const auto report = [repetitions](const char* what, const std::vector<double>& ms) {
        const std::size_t n = ms.size();
        const double median = n % 2 != 0 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
        const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(n);
        std::printf("countdown Run, %s: median %.3f ms, mean %.3f ms, min %.3f ms, max %.3f ms "
                    "over %d runs\n",
                    what, median, mean, ms.front(), ms.back(), repetitions);
    };
    const std::string_view only = argc > 2 ? argv[2] : "";
    try {
        if (only != "whole") {
            report("click to repainted window", timeRuns(false));
        }
        if (only != "changed") {
            report("click and a repaint of the whole window (information)", timeRuns(true));
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
