#pragma once

#include <QString>
#include <memory>

namespace kestrix {

class TForm1;
class Tref;
class Tabout;

// The program's three windows, built in start-up order: the main window first (it is the
// application's main window), then the reference and About windows, hidden.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the main window centred on the screen with the focus on Run.
    void show();
    // The start-up: shows the main window, then opens the named program file as File, Open does
    // after its dialog, with the same refusal and error report. Empty names no file.
    void start(const QString& programFile);

    TForm1& mainWindow() { return *form1_; }
    Tref& referenceWindow() { return *ref_; }
    Tabout& aboutWindow() { return *about_; }

private:
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<Tref> ref_;
    std::unique_ptr<Tabout> about_;
};

// The application's main routine: the command line, then the windows and the event loop.
// Returns the exit code.
int runWindowProgram(int argc, char* argv[]);

} // namespace kestrix
