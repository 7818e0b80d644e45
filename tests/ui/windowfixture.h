#pragma once

// The real program for the window tests: its windows shown on the offscreen platform, with HOME
// a scratch folder (a crash saves a program that has no file there), and what those tests share
// to drive and read the main window.
#include "../files/environment.h"
#include "modalscript.h"
#include "ui/mainwindow.h"
#include "ui/program.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace kestrix::test {

// A scratch folder that is HOME for the life of the object, with its config folder (where the
// View menu's choices are kept) inside it.
class ScratchHome {
public:
    ScratchHome()
        : variable_("HOME", QFile::encodeName(folder_.path())),
          config_("XDG_CONFIG_HOME", QFile::encodeName(folder_.filePath(".config"))) {}
    bool isValid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    ScopedVariable variable_;
    ScopedVariable config_;
};

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

// A test class derives from this after QObject; its init() calls showProgram() and its
// cleanup() closeProgram().
class WindowFixture {
protected:
    // A new program, shown, with its main window active.
    void showProgram() {
        QVERIFY(home_.isValid());
        program_.reset();
        program_ = std::make_unique<Program>();
        program_->show();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }
    void closeProgram() { program_.reset(); }

    Program& program() { return *program_; }
    TForm1& window() { return program_->mainWindow(); }
    MachineState& machine() { return window().machine(); }
    QString home() const { return home_.path(); }

    template <class T> T* named(QObject& parent, const char* name) {
        T* object = parent.findChild<T*>(QString::fromLatin1(name));
        if (object == nullptr) {
            qFatal("no object named %s", name);
        }
        return object;
    }
    template <class T> T* named(const char* name) { return named<T>(window(), name); }
    // The text a register's field shows.
    QString shown(const char* name) { return named<QLabel>(name)->text(); }
    QImage grabDiagram() { return window().centralWidget()->grab().toImage(); }
    void setCells(std::initializer_list<std::pair<int, const char*>> cells) {
        for (const auto& [cell, text] : cells) {
            machine().setCell(cell, text);
        }
    }
    void setCells(const QStringList& cells) {
        for (int i = 0; i < cells.size(); ++i) {
            machine().setCell(i, cells.at(i).toStdString());
        }
    }

    // Export from `exporter` into a folder that is a plain file, where nothing can be created:
    // the window reports it and stays, and the file that stood there keeps its bytes.
    void verifyExportFailureReported(QWidget& exporter, const QString& fileName) {
        const QString earlier = home() + QStringLiteral("/kept.csv");
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("an earlier export");
        }
        const QString path = earlier + QLatin1Char('/') + fileName;
        ModalScript script;
        script.then(ModalScript::chooseFile(path)).then(ModalScript::click(QMessageBox::Ok));
        QTest::mouseClick(named<QPushButton>(exporter, "exportbtn"), Qt::LeftButton);
        QCOMPARE(script.seen().size(), 2);
        const ModalRecord& report = script.seen().at(1);
        QCOMPARE(report.title, QStringLiteral("Kestrix : CPU"));
        QCOMPARE(report.icon, QMessageBox::Critical);
        QCOMPARE(report.text, QStringLiteral("Cannot create file ") + path + QLatin1Char('.'));
        QCOMPARE(fileBytes(earlier), QByteArray("an earlier export"));
        QVERIFY(exporter.isVisible());
    }

private:
    ScratchHome home_;
    std::unique_ptr<Program> program_;
};

// Runs `action` inside the application's event loop, as the program runs; true when the program
// ended the loop itself (a watchdog ends it otherwise).
// The typical run of the manual: LOAD 6, ADD 7, STORE 5, STOP; cells 6 and 7 hold 3 and 4.
inline const QStringList typicalProgram = {"00000110", "00010111", "00100101", "11110000",
                                           "00000000", "00000000", "00000011", "00000100"};

inline bool endsApplication(const std::function<void()>& action) {
    QTimer::singleShot(0, qApp, action);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    return QApplication::exec() == 0;
}

// The application's palette for the life of the object, as a desktop theme sets it.
class DesktopPalette {
public:
    explicit DesktopPalette(const QPalette& palette) : saved_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~DesktopPalette() { QApplication::setPalette(saved_); }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

private:
    QPalette saved_;
};

// A point inside each unit box that nothing else covers, and inside each bar.
struct DiagramPoint {
    const char* name;
    QPoint point;
};
inline constexpr DiagramPoint boxPoints[] = {
    {"Shape1 CU", {125, 45}},        {"Shape2 ALU", {117, 213}}, {"Shape3 CIR", {253, 149}},
    {"Shape4 MS (RAM)", {429, 277}}, {"Shape5 MWB", {253, 253}}, {"Shape6 MRB", {253, 213}},
    {"Shape7 PC/SCR", {253, 45}},    {"Shape8 MAR", {389, 45}},  {"Shape9 ACCU1", {109, 157}},
    {"Shape10 ACCU2", {109, 205}},
};
struct BarPoint {
    const char* name;
    QPoint point;
    QColor colour;
};
inline const QColor blue(0, 0, 255);
inline const QColor green(0, 128, 0);
inline const QColor red(255, 0, 0);
inline const BarPoint barPoints[] = {
    {"Shape11", {276, 236}, blue}, {"Shape12", {276, 196}, blue}, {"Shape13", {110, 236}, blue},
    {"Shape14", {68, 222}, blue},  {"Shape15", {204, 164}, blue}, {"Shape16", {140, 132}, blue},
    {"Shape17", {244, 84}, green}, {"Shape18", {276, 20}, green}, {"Shape19", {260, 60}, green},
    {"Shape20", {288, 36}, green}, {"Shape21", {276, 48}, green}, {"Shape22", {348, 52}, green},
    {"Shape23", {144, 28}, red},   {"Shape24", {172, 84}, red},   {"Shape25", {60, 72}, red},
    {"Shape26", {136, 60}, red},   {"Shape27", {100, 52}, red},
};

// Every unit box of the diagram image is filled with `fill`.
inline void verifyBoxes(const QImage& image, const QColor& fill) {
    for (const DiagramPoint& box : boxPoints) {
        QVERIFY2(image.pixelColor(box.point) == fill, box.name);
    }
}

// Every bar of the diagram image has its colour.
inline void verifyBars(const QImage& image) {
    for (const BarPoint& bar : barPoints) {
        QVERIFY2(image.pixelColor(bar.point) == bar.colour, bar.name);
    }
}

} // namespace kestrix::test
