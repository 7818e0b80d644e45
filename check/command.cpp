/*
 * Turns the arguments of a command-line call into one of five commands and returns its exit code,
 * with results on console.out and complaints on console.err. checkMain picks the command by the
 * first word; the command's function parses the rest, checks its options before it reads a
 * program, and leaves the running, marking and formatting to other parts of the program. A wrong
 * call travels as Usage and a dead standard output as OutputFailed, both caught in checkMain,
 * while unreadable programs, tasks and answers become messages inside the command. A file named by
 * --output is compared with the inputs first and replaced only by the commit in Output::finish.
 */
#include "command.h"

#include "check/mark.h"
#include "check/report.h"
#include "check/runner.h"
#include "check/taskfile.h"
#include "check/worksheet.h"
#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "files/atomicwrite.h"
#include "files/commandline.h"
#include "files/guardedread.h"
#include "files/pathtext.h"
#include "files/programfile.h"
#include "practice/answers.h"
#include "trace/exam.h"
#include "trace/textout.h"
#include "trace/trace.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace kestrix {

namespace {

// Doubles as the first entry of the argument list that parse builds and as the prefix of the
// messages checkMain prints.
constexpr std::string_view name = "kestrix-check";

// Plain text that nothing ties to the code: a new command, option or exit code has to be entered
// here and in the command's own help by hand, in step with exitFor and the returns of the command
// functions.
constexpr std::string_view mainHelp =
    R"(Usage: kestrix-check COMMAND ARGUMENTS...
Runs, traces and marks Kestrix : CPU programs without the window.

Commands:
  run   PROGRAM.KXP [--json] [--steps]
          run a program; print how it ended, the counts, the registers and the cells
  trace PROGRAM.KXP [--format text|csv|markdown|html|json] [--layout table|exam]
        [--columns LIST] [--output FILE]
          run a program; print its trace table, one row per instruction
  test  TASK.toml PROGRAM.KXP|FOLDER...
        [--report text|csv|json|junit|gradescope|tap|gradebook]
        [--output FILE] [--jobs N]
          mark programs against the cases of a task file
  worksheet PROGRAM.KXP|TASK.toml [--blanks changed|all|STEPS] [--columns LIST]
        [--variants N] [--seed S] [--parsons] [--format html|markdown|moodle]
        [--output FILE]
          make trace table worksheets for a class, with their answer key
  practice PROGRAM.KXP --answers FILE.csv [--json]
          mark a learner's predictions of each instruction; name the wrong
          rules they seem to hold

  PROGRAM.KXP "-" is standard input, --output "-" standard output; "--" ends the
  options, so that a file named -2.KXP after it is a program.

  kestrix-check COMMAND --help   describes a command
  -h, --help                     prints this help
  -v, --version                  prints the version

Exit codes of run and trace: 0 the run ended by STOP or at the end of the store,
3 the processor crashed, 4 division by zero, 5 the program file could not be read
or was refused, 2 a usage error or an output that cannot be written.
Exit codes of worksheet: 0 the worksheet was written, 5 the program file could
not be read or was refused, 2 a usage error, an error in the task file, a program
that makes no such worksheet or an output that cannot be written.
Exit codes of test: 0 every case passed, 1 a case failed or a program could not be
read or was refused, 2 a usage error, an error in the task file, a folder without
program files or a report that cannot be written.
Exit codes of practice: 0 every prediction is right, 1 a prediction is wrong, 2 a
usage error or an answers file that cannot be read, 5 the program file could not be
read or was refused.
All: 141 standard output was closed by its reader (as `| head` does), quietly.
)";

constexpr std::string_view practiceHelp =
    R"(Usage: kestrix-check practice PROGRAM.KXP --answers FILE.csv [--json]
Runs the program on a fresh machine, as trace does, and marks a learner's
predictions of what each instruction leaves: ACCU1, PC and the cell a STORE writes
with its text. Prints each prediction's right and wrong fields, the wrong rules that
explain two or more wrong predictions, and the score. An instruction that crashes
ends the practice and is not marked. PROGRAM.KXP "-" reads the program from
standard input.

  --answers FILE.csv  the predictions, as the practice's Export writes them: the
                      heading row step,accu1,pc,cell,cell_text, then a row per
                      instruction (step 1, 2, ... as trace numbers them); words as
                      eight 0s and 1s or a number from 0 to 255, cell from 0 to 7,
                      cell and cell_text empty for no store; an empty accu1 or pc
                      means unchanged; "-" is standard input
  --json              print one JSON object instead
  --                  ends the options: a file named -2.KXP may follow

Exit codes: 0 every prediction is right, 1 a prediction is wrong, 2 a usage error
or an answers file that cannot be read, 5 the program file could not be read or
was refused, 141 standard output closed by its reader.
)";

constexpr std::string_view runHelp =
    R"(Usage: kestrix-check run PROGRAM.KXP [--json] [--steps]
Runs the program as the window's Run does, on a fresh machine (every register and
cell 00000000, then the program's cells), and prints how the run ended, its
message, the instructions fetched and the jumps taken, the eight registers and the
eight cells. PROGRAM.KXP "-" reads the program from standard input.

  --json    print one JSON object instead
  --steps   also print the step messages that Step would have shown, in order
  --        ends the options: a file named -2.KXP may follow

Exit codes: 0 STOP or the end of the store, 3 a crash, 4 division by zero, 5 the
program file could not be read or was refused, 2 a usage error or an output that
cannot be written, 141 standard output closed by its reader.
)";

constexpr std::string_view traceHelp =
    R"(Usage: kestrix-check trace PROGRAM.KXP [--format FORMAT] [--layout LAYOUT]
                          [--columns LIST] [--output FILE]
Runs the program on a fresh machine and prints its trace table: one row per
instruction begun, with the cell it came from, CIR, its code and address, its name,
the registers after it and the cell it changed; a last row says how the run ended.
PROGRAM.KXP "-" reads the program from standard input.

  --format FORMAT  text (the default), csv, markdown, html (one printable page)
                   or json
  --layout LAYOUT  table (the default) or exam: the exam's trace table, a
                   starting row with the machine before the first instruction,
                   then a row per instruction with the values after it
  --columns LIST   the exam layout's columns, such as pc,cir,acc,m5: registers
                   (mar, pc, cir, cu, mwb, mrb, accu1 or acc, accu2) and cells
                   (m0 to m7); by default pc,cir,acc and the cells the program
                   reads or stores into
  --output FILE    write the table to FILE instead of standard output ("-");
                   never to the program itself
  --               ends the options: a file named -2.KXP may follow

Exit codes: 0 STOP or the end of the store, 3 a crash, 4 division by zero, 5 the
program file could not be read or was refused, 2 a usage error or an output that
cannot be written, 141 standard output closed by its reader.
)";

constexpr std::string_view testHelp =
    R"(Usage: kestrix-check test TASK.toml PROGRAM.KXP|FOLDER... [options]
Runs every case of the task on every program and reports each as passed or failed,
with the reasons. A FOLDER stands for every .kxp entry below it, in the order of the
paths' bytes. A program that cannot be read or is refused, and a folder that cannot
be listed, is a row of its own with the message.

  --report FORMAT  text (the default: a table and the line "N passed, M failed"),
                   csv, json, junit, gradescope (an autograder's results.json),
                   tap (TAP version 13) or gradebook (CSV, one row per program)
  --output FILE    write the report to FILE instead of standard output ("-");
                   never to one of the programs or the task file
  --jobs N         mark N programs at a time (default: the processors this
                   process may run on); the report is the same for every N
  --no-feedback    say only how a case fails, not why it seems to (as
                   feedback = false in the task file): without it a failing
                   case also gets hypotheses, a wrong rule of the processor
                   under which the program would pass, or a shape of its run
                   (STOP never reached, a cell read before anything sets it, a
                   STORE into a cell that then runs, the jump limit)
  --               ends the options: hand-ins named -2.KXP may follow

Exit codes: 0 every case passed, 1 a case failed or a program could not be read
or was refused, 2 a usage error, an error in the task file, a folder without
program files or a report that cannot be written, 141 standard output closed by
its reader.
)";

// The figures in this text are written out, while the code takes its limits from mostVariants and
// worksheetSteps, so a change of either has to be carried over here.
constexpr std::string_view worksheetHelp =
    R"(Usage: kestrix-check worksheet PROGRAM.KXP|TASK.toml [options]
Makes worksheets of the program's trace table in the exam's layout, for pupils to
fill in, and their answer key, each sheet on a page of its own and the key after
all sheets. A TASK.toml stands for the program beside it of the same name (.KXP or
.kxp) and gives the sheets its title. The run may take at most 30 instructions.

  --blanks WHAT    which values are left blank: changed (the default: those an
                   instruction changed), all, or the steps listed, as 1,3,5-7
  --columns LIST   the table's columns, as kestrix-check trace --layout exam
                   takes them (by default pc,cir,acc and the cells used)
  --variants N     N sheets (1 to 100) whose data cells hold other values that
                   keep the program's path: the same cells run in the same order
  --seed S         the seed of the values and orders (default 1): the same seed
                   gives the same sheets
  --parsons        list the program's instructions out of order instead, for
                   the pupils to put back into their cells
  --format FORMAT  html (the default: prints on A4 and Letter), markdown or
                   moodle (Moodle XML: one Cloze question per sheet)
  --output FILE    write the worksheet to FILE instead of standard output ("-");
                   never to the program or the task file
  --               ends the options: a file named -2.KXP may follow

Exit codes: 0 the worksheet was written, 5 the program file could not be read or
was refused, 2 a usage error, an error in the task file, a program that makes no
such worksheet or an output that cannot be written, 141 standard output closed by
its reader.
)";

// "kestrix-check 1.0.0", as "kestrix-cpu 1.0.0" in the window's.
std::string versionText() {
    // KESTRIX_VERSION has to be a string literal: it is joined with the literals on both sides of
    // it before the + is applied.
    return std::string(name) + " " KESTRIX_VERSION "\n";
}

// Batches from this size on show a progress bar when standard error is a terminal.
constexpr std::size_t progressFrom = 200;
// Bounds both a given --jobs, which is refused above it, and the default, which is cut down to it.
constexpr int mostJobs = 1024;

// Thrown wherever the call itself is wrong and caught in checkMain, which puts the program's name
// in front, adds the hint about --help and returns ExitCode::usage. The message therefore carries
// neither a prefix nor a line end.
struct Usage {
    std::string message;
};

// Standard output cannot be written: closed by its reader (EPIPE), or another error.
struct OutputFailed {
    // An errno value, never 0: write puts EIO here when the stream failed without leaving a cause.
    // EPIPE alone ends the command without a message.
    int error;
};

// What parse makes of the arguments after the command's name. Options are a list and not a map, so
// one that was repeated can stand in it twice; option() then settles which counts.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options; // --name, value ("" for flags)
    // Each command looks at these two before it counts the positional arguments, so that "run
    // --help" works without a program.
    bool help = false;
    bool version = false;
};

// Splits a command's arguments with the parser the window's command line uses too. Each byte
// of an argument travels as one character, so that a path in any bytes comes back as it was.
Arguments parse(std::span<const std::string> args, std::span<const OptionName> known) {
    // The program's name takes index 0, as in argv, so that a problemAt above 0 points at a real
    // argument and 0 is left to mean that there is none.
    QStringList line{QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))};
    for (const std::string& arg : args) {
        line << QString::fromLatin1(arg.data(), static_cast<qsizetype>(arg.size()));
    }
    // Undoes fromLatin1 exactly, since Latin-1 gives each of the 256 byte values a character of
    // the same number: the bytes C3 A9 go in as two characters and come out as C3 A9. Reading the
    // arguments as UTF-8 instead would lose bytes that are not valid UTF-8, and the file they name
    // could not be found.
    const auto bytes = [](const QString& text) {
        return text.toLatin1().toStdString();
    };
    const ReadLine read = readCommandLine(line, known);
    const std::string atFault = read.problemAt > 0 ? bytes(line[read.problemAt]) : std::string();
    switch (read.problem) {
    case ReadLine::Problem::none:
        break;
    case ReadLine::Problem::unknownOption:
        throw Usage{"unknown option " + atFault};
    case ReadLine::Problem::missingValue:
        throw Usage{atFault + " needs a value"};
    }
    Arguments parsed;
    parsed.help = read.help;
    parsed.version = read.version;
    for (const QString& positional : read.positional) {
        parsed.positional.push_back(bytes(positional));
    }
    for (const auto& [option, value] : read.options) {
        // The parser returns names without their dashes, as they stand in the OptionName tables.
        // They are put back here, so lookups have to spell the name with them: option(args,
        // "--output").
        parsed.options.emplace_back("--" + bytes(option), bytes(value));
    }
    return parsed;
}

// Runs through the whole list without stopping at a match, so the last of several entries wins:
// csv then json for --format gives json. A flag that was given has the value "", so callers test
// has_value() for it and not whether the text is empty.
std::optional<std::string> option(const Arguments& args, std::string_view optionName) {
    std::optional<std::string> value;
    for (const auto& [key, given] : args.options) {
        if (key == optionName) {
            value = given;
        }
    }
    return value;
}

// The first entry of choices is the default, so the order of the array matters and it must not be
// empty. The words passed over are gathered on the way, which makes the list complete by the time
// no word has matched. The name loses its two dashes in the message: "--format" with xml gives:
// unknown format "xml" (one of text, csv, ...).
template <class Format, std::size_t N>
Format choice(const Arguments& args, std::string_view optionName,
              const std::array<std::pair<std::string_view, Format>, N>& choices) {
    const std::optional<std::string> given = option(args, optionName);
    if (!given) {
        return choices.front().second;
    }
    std::string known;
    for (const auto& [word, format] : choices) {
        if (*given == word) {
            return format;
        }
        known += (known.empty() ? "" : ", ") + std::string(word);
    }
    throw Usage{"unknown " + std::string(optionName.substr(2)) + " \"" + *given + "\" (one of " +
                known + ")"};
}

// A program or an output named "-" is standard input or output.
constexpr std::string_view standardStream = "-";

// Decodes the bytes as a file name and not one by one as parse does, because Qt encodes the name
// back by the same rule when it opens the file.
QString path(const std::string& argument) {
    return QFile::decodeName(QByteArray(argument.data(), static_cast<qsizetype>(argument.size())));
}

// Standard error: what cannot be written there has nowhere else to go.
void say(std::ostream& err, std::string_view text) {
    err.write(text.data(), static_cast<std::streamsize>(text.size()));
    err.flush();
}

// Standard output: a failed write ends the command (OutputFailed).
void write(std::ostream& stream, std::string_view bytes) {
    // A stream tells that it failed but not why. Without this reset, a value left in errno by some
    // earlier call would be taken for the cause.
    errno = 0;
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes the bytes out now, so that a closed pipe shows in the test below instead of at some
    // later write or at exit, where nobody would look.
    stream.flush();
    if (!stream) {
        throw OutputFailed{errno != 0 ? errno : EIO};
    }
}

// "[#####.....]  512/10000" redrawn in place; the bar is cleared when the batch is done.
class ProgressBar {
public:
    // total must be above 0, since show divides by it; testCommand makes a bar only from
    // progressFrom programs on.
    ProgressBar(std::ostream& err, std::size_t total) : err_(err), total_(total) {}

    void show(std::size_t done) {
        // Full places of the bar, rounded down: 512 of 10000 gives 512 * 40 / 10000 = 2. The line
        // is redrawn only when this number changes, so that 10000 programs cost some 41 redraws
        // and not 10000. The call with done equal to total passes in any case, because it is the
        // one that removes the bar.
        const std::size_t filled = done * barWidth / total_;
        if (filled == shown_ && done != total_) {
            return;
        }
        shown_ = filled;
        err_ << '\r' << '[' << std::string(filled, '#') << std::string(barWidth - filled, '.')
             << "] " << done << '/' << total_;
        if (done == total_) {
            // Blanks wide enough for the longest line: the brackets, the bar and the space take 43
            // of the 64 columns, which leaves 21 for the count, enough for two numbers of ten
            // digits and the slash. The second return puts the cursor back at the start for
            // whatever is printed next.
            err_ << '\r' << std::string(barWidth + 24, ' ') << '\r';
        }
        err_.flush();
    }

    // Takes the bar off the line, for other output on the same terminal; the next show draws
    // it again.
    void clear() {
        // Nothing of the bar is on the line, so there is nothing to wipe, and a report written in
        // many pieces sends no blanks for each of them.
        if (shown_ == static_cast<std::size_t>(-1)) {
            return;
        }
        shown_ = static_cast<std::size_t>(-1);
        err_ << '\r' << std::string(barWidth + 24, ' ') << '\r';
        err_.flush();
    }

private:
    static constexpr std::size_t barWidth = 40;
    std::ostream& err_;
    std::size_t total_;
    // The largest value stands for "no bar on the line". A count of filled places is at most
    // barWidth, so it cannot equal this one and the next show draws.
    std::size_t shown_ = static_cast<std::size_t>(-1);
};

// Where a command's output goes as it is written: standard output, a device or a pipe named by
// --output (/dev/null, /dev/stdout, a FIFO: written as it stands, there being no file to
// replace, and replacing it would put a plain file in its place), or a file, replaced whole once
// everything is written. Pieces are gathered so that a class's report takes few writes. A
// failed write to standard output throws OutputFailed; the rest throws FileError.
class Output {
public:
    Output(Console& console, const std::optional<std::string>& output, ProgressBar* bar = nullptr)
        : console_(console), bar_(bar) {
        // Leaves both device_ and file_ empty, which writeNow takes to mean standard output.
        if (!output || *output == standardStream) {
            return;
        }
        const QString target = path(*output);
        // A path that does not exist yet takes the other branch, as a file to be made. A folder
        // exists without being a file and so comes in here, where opening it for writing fails and
        // gives the error below.
        if (const QFileInfo info(target); info.exists() && !info.isFile()) {
            device_.emplace(target);
            // Unbuffered, so that the count writeNow compares is what the device took and not what
            // was merely put in a buffer.
            if (!device_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                throw cannotCreateFile(QString::fromStdString(*output));
            }
        } else {
            file_.emplace(target);
        }
    }

    // Keeps pieces back until they would reach 64 KiB together. With 60 KiB pending, a piece of 10
    // KiB makes 70, so the pending bytes go out first and the piece right after them, which keeps
    // the order. Callers must end with finish, or the last pieces stay in pending_.
    void write(std::string_view piece) {
        if (pending_.size() + piece.size() < pieceSize) {
            pending_ += piece;
            return;
        }
        // A large piece, a whole report, goes out as it is rather than copied.
        flush();
        writeNow(piece);
    }

    // Has to be the last call, and only after everything was written: no destructor here does its
    // work. When an exception skips it, the commit is skipped too, and the file that stood under
    // the name is not replaced by half a report.
    void finish() {
        flush();
        if (file_) {
            file_->commit();
        }
    }

private:
    static constexpr std::size_t pieceSize = 64 * 1024;

    void flush() {
        writeNow(pending_);
        pending_.clear();
    }

    void writeNow(std::string_view bytes) {
        // flush comes here with nothing pending when the first piece is a large one or the output
        // is empty. Going on would take the bar off the terminal for no output at all.
        if (bytes.empty()) {
            return;
        }
        if (file_) {
            file_->write(bytes);
        } else if (device_) {
            // A count below the size, or -1, counts as a failure; the rest is not tried again.
            if (device_->write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
                throw streamWriteError();
            }
        } else {
            // The bar on standard error and the report on standard output may share one terminal,
            // so the bar is taken off before the bytes appear. The other two branches leave it
            // alone, as their bytes go elsewhere.
            if (bar_ != nullptr) {
                bar_->clear();
            }
            // The qualified name is needed because the member function write hides the free one
            // inside this class.
            kestrix::write(console_.out, bytes);
        }
    }

    Console& console_;
    // Not owned, and null when there is no bar. The bar has to outlive this object, as it does in
    // testCommand, where it is declared first.
    ProgressBar* bar_;
    // At most one of device_ and file_ is set, by the constructor and for good; with neither, the
    // bytes go to standard output.
    std::optional<QFile> device_;
    std::optional<AtomicFile> file_;
    std::string pending_;
};

// For output that is already complete in memory. A FileError ends here as a message and false,
// which the callers turn into ExitCode::usage; OutputFailed is let through to checkMain, which
// must tell a closed pipe from other failures.
bool deliver(Console& console, const std::optional<std::string>& output, std::string_view bytes) {
    try {
        Output out(console, output);
        out.write(bytes);
        out.finish();
    } catch (const FileError& error) {
        say(console.err, std::string(error.what()) + "\n");
        return false;
    }
    return true;
}

// An --output that is one of the files read would replace a learner's program with a report.
// The same file may go by another name (a link, "./", another mount), so files are compared by
// identity; an output that does not exist yet is none of them.
void refuseOutputOverInput(const std::optional<std::string>& output,
                           std::span<const std::string> named,
                           std::span<const ProgramSource> programs = {}) {
    struct stat target {};
    // Only a regular file can be replaced. A device such as /dev/null may well be both input and
    // output, so it is left out of the comparison, as is standard output.
    if (!output || *output == standardStream || ::stat(output->c_str(), &target) != 0 ||
        !S_ISREG(target.st_mode)) {
        return;
    }
    // The programs' paths as they are, not copied: a class's are many.
    std::vector<const std::string*> inputs;
    for (const std::string& input : named) {
        inputs.push_back(&input);
    }
    for (const ProgramSource& program : programs) {
        inputs.push_back(&program.path);
    }
    for (const std::string* input : inputs) {
        struct stat info {};
        // Both numbers are needed, since an inode number is unique only within one file system. An
        // input that cannot be looked up, such as "-" for standard input, matches nothing here and
        // is left to the code that reads it.
        if (::stat(input->c_str(), &info) == 0 && info.st_dev == target.st_dev &&
            info.st_ino == target.st_ino) {
            throw Usage{"--output " + readablePath(*output) + " is the input file " +
                        readablePath(*input) + "; it would be replaced"};
        }
    }
}

ExitCode exitFor(RunEnd end) {
    switch (end) {
    case RunEnd::stop:
    case RunEnd::endOfStore:
        return ExitCode::ok;
    case RunEnd::crash:
        return ExitCode::crash;
    case RunEnd::divisionError:
        return ExitCode::divisionByZero;
    }
    // No enumerator listed above gets here. As the switch has no default, a compiler can warn when
    // RunEnd gains a value that has no exit code yet.
    return ExitCode::ok;
}

// Standard input to its end, or one byte past the largest program file, which is then refused.
std::string readInput(std::istream* in) {
    std::string bytes;
    // Without a stream the input counts as empty, and the caller deals with it as with an empty
    // file.
    if (in == nullptr) {
        return bytes;
    }
    std::array<char, 64 * 1024> piece{};
    // Stops after the piece that takes the total past programFileCapacity, so that an endless
    // input cannot fill the memory. What matters to the caller is that the size is then above the
    // capacity; readAnswersBytes tests just that.
    while (bytes.size() <= programFileCapacity && !in->eof()) {
        in->read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // bad() and not fail(): the last piece is usually shorter than the 64 KiB asked for, which
        // sets the fail bit together with the end of input and is no error. gcount below tells how
        // much of the piece is filled.
        if (in->bad()) {
            throw cannotOpenFile(QStringLiteral("standard input"));
        }
        bytes.append(piece.data(), static_cast<std::size_t>(in->gcount()));
    }
    return bytes;
}

// An empty result means that the message has already been printed, so callers just return
// ExitCode::unreadable. Only FileError is handled here.
std::optional<ProgramCells> readOrReport(Console& console, const std::string& argument) {
    try {
        if (argument == standardStream) {
            return programFromBytes(readInput(console.in));
        }
        return readProgramAt(argument);
    } catch (const FileError& e) {
        say(console.err, std::string(e.what()) + "\n");
        return std::nullopt;
    }
}

// Throws for none as well as for two or more, so that a second program is refused instead of being
// passed over in silence.
std::string onePositional(const Arguments& args, std::string_view command) {
    if (args.positional.size() != 1) {
        throw Usage{std::string(command) + " takes one program file"};
    }
    return args.positional.front();
}

// resize fills the label up to eight columns, so a label of two letters gets six blanks. It would
// also cut a longer one, so labels must stay shorter than eight to keep a gap before the value.
std::string wordLine(std::string_view label, std::string_view bytes) {
    std::string line(label);
    line.resize(8, ' ');
    appendLatin1(line, withValue(bytes));
    return line + "\n";
}

// The first block starts its values in column 15, the registers and cells in column 9. The message
// line is left out when there is no message, where runJson writes null. Texts from the run are
// turned into UTF-8 on their way out.
std::string runText(const RunOutcome& outcome, bool steps) {
    std::string out = "End:          " + std::string(endName(outcome.end)) + "\n";
    if (!outcome.message.empty()) {
        out += "Message:      " + latin1ToUtf8(outcome.message) + "\n";
    }
    out += "Instructions: " + std::to_string(outcome.instructions) + "\n";
    out += "Jumps:        " + std::to_string(outcome.jumps) + "\n";
    for (const Register r : reportOrder) {
        // reportOrder gives the order of printing, while the registers themselves lie at the index
        // of their Register value, so the order can change without touching the outcome.
        out += wordLine(registerLabel(r), outcome.registers[static_cast<std::size_t>(r)]);
    }
    for (std::size_t i = 0; i < cellKeys.size(); ++i) {
        out += wordLine(cellKeys[i], outcome.cells[i]);
    }
    out += "Changed:";
    if (outcome.changed.empty()) {
        out += " none";
    }
    for (const int cell : outcome.changed) {
        out += " ";
        out += cellKeys[static_cast<std::size_t>(cell)];
    }
    out += "\n";
    if (steps) {
        out += "Steps:\n";
        for (const std::string& step : outcome.steps) {
            out += "  " + latin1ToUtf8(step) + "\n";
        }
    }
    return out;
}

std::string runJson(const std::string& program, const RunOutcome& outcome, bool steps) {
    // For texts that come from the run, which are Latin-1 while JSON has to be UTF-8. The
    // program's path does not take this way; it goes through readablePath.
    const auto text = [](std::string& out, std::string_view bytes) {
        appendJsonString(out, latin1ToUtf8(bytes));
    };
    std::string out = "{\n  \"program\": ";
    appendJsonString(out, readablePath(program));
    out += ",\n  \"end\": ";
    appendJsonString(out, endName(outcome.end));
    out += ",\n  \"message\": ";
    // null and not "", so that a reader of the JSON can tell "no message" without comparing texts.
    if (outcome.message.empty()) {
        out += "null";
    } else {
        text(out, outcome.message);
    }
    out += ",\n  \"instructions\": " + std::to_string(outcome.instructions) +
           ",\n  \"jumps\": " + std::to_string(outcome.jumps) + ",\n  \"registers\": {";
    for (std::size_t k = 0; k < reportOrder.size(); ++k) {
        out += k > 0 ? ", " : "";
        appendJsonString(out, registerKey(reportOrder[k]));
        out += ": ";
        text(out, outcome.registers[static_cast<std::size_t>(reportOrder[k])]);
    }
    out += "},\n  \"cells\": [";
    for (std::size_t i = 0; i < outcome.cells.size(); ++i) {
        out += i > 0 ? ", " : "";
        text(out, outcome.cells[i]);
    }
    out += "],\n  \"changed\": [";
    for (std::size_t i = 0; i < outcome.changed.size(); ++i) {
        out += (i > 0 ? ", " : "") + std::to_string(outcome.changed[i]);
    }
    out += "]";
    // Without --steps the key is missing altogether, so that it cannot be mistaken for a run that
    // had no step messages, which gives an empty list.
    if (steps) {
        out += ",\n  \"steps\": [";
        for (std::size_t i = 0; i < outcome.steps.size(); ++i) {
            out += i > 0 ? ", " : "";
            text(out, outcome.steps[i]);
        }
        out += "]";
    }
    return out + "\n}\n";
}

ExitCode runCommand(std::span<const std::string> rest, Console& console) {
    constexpr std::array<OptionName, 2> known{{{"json", false}, {"steps", false}}};
    const Arguments args = parse(rest, known);
    if (args.help || args.version) {
        // Help wins when both are asked for. The conditional yields a string_view, and the string
        // that versionText returns lives only to the end of this statement, so the view must be
        // used here and not kept in a variable.
        write(console.out, args.help ? runHelp : versionText());
        return ExitCode::ok;
    }
    const std::string program = onePositional(args, "run");
    const bool json = option(args, "--json").has_value();
    const bool steps = option(args, "--steps").has_value();
    const std::optional<ProgramCells> cells = readOrReport(console, program);
    if (!cells) {
        return ExitCode::unreadable;
    }
    const RunOutcome outcome = runCells(*cells, {}, steps);
    write(console.out, json ? runJson(program, outcome, steps) : runText(outcome, steps));
    // Reached only once the result is written: a failed write leaves by OutputFailed, and the way
    // the run ended no longer shows in the exit code.
    return exitFor(outcome.end);
}

// The columns --columns names, in its order; none when it is not given.
std::vector<ExamColumn> columnsOption(const Arguments& args) {
    const std::optional<std::string> given = option(args, "--columns");
    std::vector<ExamColumn> columns;
    if (!given) {
        return columns;
    }
    std::string_view rest = *given;
    while (true) {
        const std::size_t comma = rest.find(',');
        // When no comma is left, substr runs to the end of the list, so the last key needs no case
        // of its own. "pc," leaves an empty key after the comma, which is looked up like the
        // others and not skipped.
        const std::string key(rest.substr(0, comma));
        const std::optional<ExamColumn> column = examColumn(key);
        if (!column) {
            throw Usage{"unknown column \"" + key + "\" (one of " + examColumnKeys() + ")"};
        }
        for (const ExamColumn& before : columns) {
            // Compares what the columns show and not the words given, so that two names of one
            // register, as accu1 and acc, count as the same column.
            if (before.reg == column->reg && before.cell == column->cell) {
                throw Usage{"--columns names " + std::string(column->heading) + " twice"};
            }
        }
        columns.push_back(*column);
        if (comma == std::string_view::npos) {
            return columns;
        }
        rest.remove_prefix(comma + 1);
    }
}

enum class TraceLayout { table, exam };

ExitCode traceCommand(std::span<const std::string> rest, Console& console) {
    constexpr std::array<OptionName, 4> known{
        {{"format", true}, {"output", true}, {"layout", true}, {"columns", true}}};
    const Arguments args = parse(rest, known);
    if (args.help || args.version) {
        write(console.out, args.help ? traceHelp : versionText());
        return ExitCode::ok;
    }
    const std::string program = onePositional(args, "trace");
    constexpr std::array<std::pair<std::string_view, TraceFormat>, 5> formats{{
        {"text", TraceFormat::text},
        {"csv", TraceFormat::csv},
        {"markdown", TraceFormat::markdown},
        {"html", TraceFormat::html},
        {"json", TraceFormat::json},
    }};
    const TraceFormat format = choice(args, "--format", formats);
    constexpr std::array<std::pair<std::string_view, TraceLayout>, 2> layouts{{
        {"table", TraceLayout::table},
        {"exam", TraceLayout::exam},
    }};
    const TraceLayout layout = choice(args, "--layout", layouts);
    const std::vector<ExamColumn> columns = columnsOption(args);
    // Checked after the list itself, so an unknown column is reported first. Without this test the
    // table layout would drop the list without a word.
    if (!columns.empty() && layout != TraceLayout::exam) {
        throw Usage{"--columns goes with --layout exam"};
    }
    // Comes before the program is read and run, so that a wrong --output costs nothing and touches
    // nothing.
    refuseOutputOverInput(option(args, "--output"), {&program, 1});
    const std::optional<ProgramCells> cells = readOrReport(console, program);
    if (!cells) {
        return ExitCode::unreadable;
    }
    const TraceRun run = traceProgram(*cells);
    // The default columns depend on what the program reads and stores, so they can be chosen only
    // now, after the run. writeTrace takes a span of runs and is given this one.
    const std::string table =
        layout == TraceLayout::exam
            ? writeExamTrace(
                  examTable(*cells, run, columns.empty() ? defaultExamColumns(run) : columns),
                  format)
            : writeTrace({&run, 1}, format);
    // A table that cannot be written outranks the end of the run: a program that crashed then
    // gives the usage code and not the one for a crash.
    if (!deliver(console, option(args, "--output"), table)) {
        return ExitCode::usage;
    }
    return exitFor(run.end);
}

// A number from 1 to most, or a usage error that names the option.
int countOption(const Arguments& args, std::string_view optionName, int most, int otherwise) {
    const std::optional<std::string> given = option(args, optionName);
    if (!given) {
        // Returned without the range test, so a caller can pass a value that the option itself
        // refuses, as worksheetCommand does with 0.
        return otherwise;
    }
    int n = 0;
    const char* end = given->data() + given->size();
    const auto [stop, error] = std::from_chars(given->data(), end, n);
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 and is
    // caught by stop != end. Empty text and a number too large for an int come back as errors, and
    // "-3" is read as a number and falls to n < 1.
    if (error != std::errc() || stop != end || n < 1 || n > most) {
        throw Usage{std::string(optionName) + " takes a number from 1 to " + std::to_string(most) +
                    ", not \"" + *given + "\""};
    }
    return n;
}

// Unlike the counts, 0 is a valid seed here. from_chars accepts no minus sign for an unsigned
// type, and 18446744073709551616, one above the largest value, is out of range, so nothing wraps
// round into another seed.
std::uint64_t seedOption(const Arguments& args) {
    const std::optional<std::string> given = option(args, "--seed");
    if (!given) {
        return 1;
    }
    std::uint64_t seed = 0;
    const char* end = given->data() + given->size();
    const auto [stop, error] = std::from_chars(given->data(), end, seed);
    if (given->empty() || error != std::errc() || stop != end) {
        throw Usage{"--seed takes a number from 0 to 18446744073709551615, not \"" + *given + "\""};
    }
    return seed;
}

// Only text is put into lower case, so end has to be given in lower case already: "week1.TOML"
// ends with ".toml", but no text ends with ".TOML".
bool endsWith(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - end.size());
    return std::equal(tail.begin(), tail.end(), end.begin(), [](char a, char b) {
        // The cast is needed because tolower is undefined for negative values, which bytes from
        // 0x80 on have where char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// The program a task file stands for: NAME.KXP beside NAME.toml, else NAME.kxp.
std::string programBeside(const std::string& taskPath) {
    // Cuts five characters whatever they are, so the caller must have seen that the path ends in
    // .toml, in upper or lower case, as worksheetCommand does with endsWith. "week1.toml" gives
    // "week1", and then week1.KXP is tried before week1.kxp.
    const std::string stem = taskPath.substr(0, taskPath.size() - std::string_view(".toml").size());
    for (const std::string_view extension : {".KXP", ".kxp"}) {
        const std::string candidate = stem + std::string(extension);
        if (QFileInfo::exists(path(candidate))) {
            return candidate;
        }
    }
    // Neither file exists. A name is returned all the same, so that the attempt to read it fails
    // in readOrReport and is reported there.
    return stem + ".KXP";
}

// The name a sheet goes by without a task: the program file's own, without its folder.
std::string programTitle(const std::string& program) {
    if (program == standardStream) {
        return "Standard input";
    }
    const std::size_t slash = program.find_last_of('/');
    // "class/a.KXP" gives "a.KXP", with its extension kept; a path without a slash is taken whole.
    return readablePath(slash == std::string::npos ? program : program.substr(slash + 1));
}

ExitCode worksheetCommand(std::span<const std::string> rest, Console& console) {
    constexpr std::array<OptionName, 7> known{{{"blanks", true},
                                               {"columns", true},
                                               {"variants", true},
                                               {"seed", true},
                                               {"parsons", false},
                                               {"format", true},
                                               {"output", true}}};
    const Arguments args = parse(rest, known);
    if (args.help || args.version) {
        write(console.out, args.help ? worksheetHelp : versionText());
        return ExitCode::ok;
    }
    if (args.positional.size() != 1) {
        throw Usage{"worksheet takes one program file or task file"};
    }
    WorksheetOptions options;
    constexpr std::array<std::pair<std::string_view, WorksheetFormat>, 3> formats{{
        {"html", WorksheetFormat::html},
        {"markdown", WorksheetFormat::markdown},
        {"moodle", WorksheetFormat::moodle},
    }};
    options.format = choice(args, "--format", formats);
    if (const std::optional<std::string> blanks = option(args, "--blanks")) {
        if (*blanks == "all") {
            options.blanks = Blanks::all;
        } else if (*blanks != "changed") {
            // The word changed gets past both tests and leaves options as WorksheetOptions sets it
            // up; anything else has to be a list of steps.
            const std::optional<std::vector<int>> steps = parseSteps(*blanks);
            if (!steps) {
                throw Usage{"--blanks takes changed, all or steps from 1 to " +
                            std::to_string(worksheetSteps) + " such as 1,3,5-7, not \"" + *blanks +
                            "\""};
            }
            options.blanks = Blanks::rows;
            options.blankSteps = *steps;
        }
    }
    options.columns = columnsOption(args);
    // 0 cannot be typed for --variants, so in the options it stands for "not given".
    options.variants = countOption(args, "--variants", mostVariants, 0);
    options.seed = seedOption(args);
    options.parsons = option(args, "--parsons").has_value();
    // Asks for the options themselves and not for their effect on options, because "--blanks
    // changed" leaves no trace there and would slip through.
    if (options.parsons && (option(args, "--blanks") || option(args, "--columns"))) {
        throw Usage{"--parsons makes no trace table: it takes neither --blanks nor --columns"};
    }

    const std::string& named = args.positional.front();
    // Decided by the name alone, before anything is opened, so "-" and a name with any other
    // ending are taken as a program.
    const bool isTask = endsWith(named, ".toml");
    const std::string program = isTask ? programBeside(named) : named;
    const std::optional<std::string> output = option(args, "--output");
    // Guards the task file and the program it leads to, although only the first was typed. For a
    // plain program both entries are the same path, which does no harm.
    const std::array<std::string, 2> inputs{named, program};
    refuseOutputOverInput(output, inputs);
    options.title = programTitle(program);
    if (isTask) {
        try {
            // The task is read here just for its title, which replaces the file name set above
            // unless it is empty. An error in the task file still ends the command, before the
            // program is read.
            if (const Task task = readTask(path(named)); !task.title.empty()) {
                options.title = task.title;
            }
        } catch (const TaskError& e) {
            say(console.err, std::string(e.what()) + "\n");
            return ExitCode::usage;
        }
    }
    const std::optional<ProgramCells> cells = readOrReport(console, program);
    if (!cells) {
        return ExitCode::unreadable;
    }
    std::string worksheet;
    try {
        worksheet = writeWorksheet(*cells, options);
    } catch (const WorksheetError& e) {
        say(console.err, std::string(name) + ": " + readablePath(program) + ": " + e.what() + "\n");
        return ExitCode::usage;
    }
    if (!deliver(console, output, worksheet)) {
        return ExitCode::usage;
    }
    return ExitCode::ok;
}

// The answers file's bytes, read as every file is (files/guardedread.h), or standard input.
// Throws FileError "Cannot open file <path>" and, past the largest file read, AnswersError.
std::string readAnswersBytes(Console& console, const std::string& argument) {
    std::string bytes;
    if (argument == standardStream) {
        bytes = readInput(console.in);
    } else {
        try {
            bytes = readWholeFileAt(argument, programFileCapacity);
        } catch (const ReadError&) {
            // Whatever the reason of the ReadError, the user sees the one message for a file that
            // cannot be opened, with the path in readable form.
            throw cannotOpenFile(QString::fromStdString(readablePath(argument)));
        }
    }
    // Needed for standard input, where readInput may return more than the capacity instead of
    // throwing.
    if (bytes.size() > programFileCapacity) {
        throw AnswersError(std::string(capacityMessage));
    }
    return bytes;
}

ExitCode practiceCommand(std::span<const std::string> rest, Console& console) {
    constexpr std::array<OptionName, 2> known{{{"answers", true}, {"json", false}}};
    const Arguments args = parse(rest, known);
    if (args.help || args.version) {
        write(console.out, args.help ? practiceHelp : versionText());
        return ExitCode::ok;
    }
    const std::string program = onePositional(args, "practice");
    const std::optional<std::string> answersPath = option(args, "--answers");
    if (!answersPath) {
        throw Usage{"practice needs --answers FILE.csv"};
    }
    // Standard input can be read to its end only once; whichever came second would find nothing.
    if (program == standardStream && *answersPath == standardStream) {
        throw Usage{"the program and --answers cannot both be standard input"};
    }
    const bool json = option(args, "--json").has_value();
    const std::optional<ProgramCells> cells = readOrReport(console, program);
    if (!cells) {
        return ExitCode::unreadable;
    }
    Practice practice(*cells);
    try {
        // Reading and checking the answers comes after the program was read, so with both at fault
        // the program's exit code is the one returned.
        markAnswers(practice, readAnswers(readAnswersBytes(console, *answersPath)));
    } catch (const FileError& e) {
        say(console.err, std::string(e.what()) + "\n");
        return ExitCode::usage;
    } catch (const AnswersError& e) {
        // An AnswersError does not know the file, so its path is put in front here; the FileError
        // above already names it.
        say(console.err, readablePath(*answersPath) + ": " + e.what() + "\n");
        return ExitCode::usage;
    }
    write(console.out,
          json ? practiceJson(practice, readablePath(program)) : practiceText(practice));
    const Score score = practice.score();
    // Every step must be wholly right: 9 of 10 gives caseFailed. A practice without any step
    // compares 0 with 0 and counts as right.
    return score.stepsRight == score.steps ? ExitCode::ok : ExitCode::caseFailed;
}

// The processors this process may run on: a batch job or a container given four of a
// machine's sixty-four gets four threads.
int usableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails for instance when the kernel knows more processors than cpu_set_t has room for; the
    // count below is then used instead. sizeof set tells the kernel how large the mask is.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
#endif
    // hardware_concurrency returns 0 when the number is not known, and a batch needs at least one
    // thread.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The default is cut down to mostJobs, but a number that was typed is refused outside 1 to
// mostJobs and not adjusted, so that the user learns of it. The text is checked as in countOption:
// no letters after the digits, no empty value.
int jobsOption(const Arguments& args) {
    const std::optional<std::string> given = option(args, "--jobs");
    if (!given) {
        return std::min(usableProcessors(), mostJobs);
    }
    int jobs = 0;
    const char* end = given->data() + given->size();
    const auto [stop, error] = std::from_chars(given->data(), end, jobs);
    if (error != std::errc() || stop != end || jobs < 1 || jobs > mostJobs) {
        throw Usage{"--jobs takes a number from 1 to " + std::to_string(mostJobs) + ", not \"" +
                    *given + "\""};
    }
    return jobs;
}

ExitCode testCommand(std::span<const std::string> rest, Console& console) {
    constexpr std::array<OptionName, 4> known{
        {{"report", true}, {"output", true}, {"jobs", true}, {"no-feedback", false}}};
    const Arguments args = parse(rest, known);
    if (args.help || args.version) {
        write(console.out, args.help ? testHelp : versionText());
        return ExitCode::ok;
    }
    if (args.positional.size() < 2) {
        throw Usage{"test takes a task file and at least one program file or folder"};
    }
    const ReportFormat format = choice(args, "--report", reportFormats);
    const int jobs = jobsOption(args);
    const std::string& taskPath = args.positional.front();
    Task task;
    try {
        task = readTask(path(taskPath));
    } catch (const TaskError& e) {
        say(console.err, std::string(e.what()) + "\n");
        return ExitCode::usage;
    }
    // Can only switch feedback off. Without the option the setting of the task file stands.
    if (option(args, "--no-feedback")) {
        task.feedback = false;
    }
    std::vector<ProgramSource> programs;
    for (std::size_t i = 1; i < args.positional.size(); ++i) {
        // Each argument is collected by itself, so that an empty folder can be named in the
        // message; collected together, it would be hidden by the programs of the others.
        std::vector<ProgramSource> found = collectPrograms({&args.positional[i], 1});
        if (found.empty()) {
            throw Usage{"no .kxp files in " + readablePath(args.positional[i])};
        }
        // Takes over the first list whole, the usual case of a single folder, and appends later
        // ones by moving. The order is that of the arguments, and a program named by two of them
        // stays in the list twice.
        if (programs.empty()) {
            programs = std::move(found);
        } else {
            programs.insert(programs.end(), std::make_move_iterator(found.begin()),
                            std::make_move_iterator(found.end()));
        }
    }
    const std::optional<std::string> output = option(args, "--output");
    // Has to wait for the full list, since the output may be a program found inside a folder that
    // was never typed out.
    refuseOutputOverInput(output, {&taskPath, 1}, programs);
    // Declared outside the try block, because Output keeps a pointer to it and the handler below
    // still has to clear it.
    std::optional<ProgressBar> bar;
    if (console.errIsTerminal && programs.size() >= progressFrom) {
        bar.emplace(console.err, programs.size());
    }
    // Stays empty when there is no bar, and is passed to markPrograms like that.
    std::function<void(std::size_t)> progress;
    if (bar) {
        progress = [&bar](std::size_t done) {
            bar->show(done);
        };
    }
    // The report is written as the results come, so that a class's is never held whole.
    bool anyFailed = false;
    try {
        // Made inside the try block because opening the target can already throw FileError. On
        // such an error out is destroyed without finish, so nothing is committed.
        Output out(console, output, bar ? &*bar : nullptr);
        // The report hands its pieces to out through a reference, so out must be declared first in
        // order to outlive it.
        ReportStream report(format, task, path(taskPath).toStdString(), programs,
                            [&out](std::string_view piece) { out.write(piece); });
        markPrograms(
            programs, task, jobs,
            [&](ProgramResult&& result) {
                // failed must look at the result before the next line moves it away. Neither
                // anyFailed nor report is guarded by a lock here, so this relies on markPrograms
                // handing over one result at a time, whatever the number of jobs.
                anyFailed = anyFailed || failed(result);
                report.add(std::move(result));
            },
            progress);
        // The order matters: the report adds its last pieces first, then out writes what is
        // pending and commits the file. The other way round the end of the report would be missing
        // from it.
        report.finish();
        out.finish();
    } catch (const FileError& error) {
        // Takes the bar off, so that the message does not run on behind it on the same line.
        if (bar) {
            bar->clear();
        }
        say(console.err, std::string(error.what()) + "\n");
        return ExitCode::usage;
    }
    return anyFailed ? ExitCode::caseFailed : ExitCode::ok;
}

} // namespace

// Expects the arguments without the program's own name: the first one is the command. Usage thrown
// anywhere below, by this function too, ends in the handler at its end, so the commands need no
// handling of their own for it.
ExitCode checkMain(std::span<const std::string> arguments, Console& console) {
    try {
        if (arguments.empty()) {
            throw Usage{"no command given"};
        }
        const std::string& command = arguments.front();
        const std::span<const std::string> rest = arguments.subspan(1);
        // Concerns the first word only; a --help after a command belongs to that command and
        // prints its own text.
        if (command == "--help" || command == "-h" || command == "help") {
            write(console.out, mainHelp);
            return ExitCode::ok;
        }
        if (command == "--version" || command == "-v") {
            write(console.out, versionText());
            return ExitCode::ok;
        }
        if (command == "run") {
            return runCommand(rest, console);
        }
        if (command == "trace") {
            return traceCommand(rest, console);
        }
        if (command == "test") {
            return testCommand(rest, console);
        }
        if (command == "worksheet") {
            return worksheetCommand(rest, console);
        }
        if (command == "practice") {
            return practiceCommand(rest, console);
        }
        throw Usage{"unknown command \"" + command + "\""};
    } catch (const Usage& usage) {
        say(console.err, std::string(name) + ": " + usage.message + "\nTry '" + std::string(name) +
                             " --help'.\n");
        return ExitCode::usage;
    } catch (const OutputFailed& failed) {
        // A write gives EPIPE only where SIGPIPE is not left at its default, which would end the
        // process before the call returns. The exit code the help gives for this case, 141, is
        // what a shell shows for such a process: 128 + 13.
        if (failed.error == EPIPE) {
            return ExitCode::closedOutput;
        }
        // Other causes, such as a full disk behind a redirected output, do get a message, with the
        // system's own words for the errno value.
        say(console.err, std::string(name) + ": cannot write to standard output: " +
                             std::system_category().message(failed.error) + "\n");
        return ExitCode::usage;
    }
}

} // namespace kestrix
