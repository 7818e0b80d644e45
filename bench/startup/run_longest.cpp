// Times a Run of the longest program on the real main window: seven LOADs and a JUMP back to
// the first, so that each of the 257 jumps the limit allows follows eight instructions and the
// 258th ends the run in a crash (2,064 instructions). From the click on Run to the window
// repainted under the crash message, the message drawn and the program saved: the crash routine
// as the user meets it.
// The crash closes the window, so each repetition has a window of its own; the crash file goes
// to $HOME, which scripts/bench-web.sh points at a folder of its own.
//
//   bench_run_longest [repetitions]
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Cells 0 to 6 keep the new program's 00000000 (LOAD 0); cell 7 jumps back to cell 0.
constexpr const char* jumpBack = "10010000"; // JUMP 0

template <typename W> W& child(QWidget& window, const QString& name) {
    auto* w = window.findChild<W*>(name);
    if (w == nullptr) {
        throw std::runtime_error("no widget named " + name.toStdString());
    }
    return *w;
}

// Milliseconds from the click on Run to the repainted window under the crash message.
double timeOneRun() {
    kestrix::Program program;
    program.show();
    QWidget& window = program.mainWindow();
    if (!QTest::qWaitForWindowExposed(&window)) {
        throw std::runtime_error("the main window was not shown");
    }
    auto& m7 = child<QLineEdit>(window, QStringLiteral("m7"));
    m7.setFocus();
    m7.selectAll();
    QTest::keyClicks(&m7, QString::fromLatin1(jumpBack));
    auto& runbtn = child<QPushButton>(window, QStringLiteral("runbtn"));
    // The focus leaves the cell here, not inside the timed click.
    runbtn.setFocus();
    QCoreApplication::processEvents();

    // The crash message runs the event loop after the click. Once the message is on the screen
    // (exposed, which draws it), the window paints what the run changed, as the event loop does
    // next, and the message is answered: the diagram and the message are drawn, as the page's
    // time ends on the frame that draws both.
    std::optional<Clock::time_point> painted;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed()) {
            return;
        }
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
        painted = Clock::now();
        answer.stop();
        box->accept();
    });
    answer.start();
    const auto start = Clock::now();
    QTest::mouseClick(&runbtn, Qt::LeftButton);
    answer.stop();
    if (!painted) {
        throw std::runtime_error("the Run showed no crash message");
    }
    if (child<QLineEdit>(window, QStringLiteral("m7")).text() != QLatin1String(jumpBack)) {
        throw std::runtime_error("the run changed the program");
    }
    return std::chrono::duration<double, std::milli>(*painted - start).count();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QApplication app(argc, argv);
    std::vector<double> ms;
    try {
        timeOneRun(); // a warm-up: fonts, icons and the first message box
        for (int r = 0; r < repetitions; ++r) {
            ms.push_back(timeOneRun());
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 != 0 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    std::printf("longest Run, click to repainted window: median %.3f ms, min %.3f ms, "
                "max %.3f ms over %d runs\n",
                median, ms.front(), ms.back(), repetitions);
    return 0;
}
