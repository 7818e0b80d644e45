// The instruction cycle, run against a front end that records what the window would be shown;
// the same cycle with one rule changed, and one instruction alone.
#include "cpu/cycle.h"

#include <QTest>
#include <array>
#include <string_view>
#include <utility>

using kestrix::MachineState;
using kestrix::Register;
using kestrix::RunEnd;

namespace {

// How a case's run is made: through a front end without or with step messages, or straight
// through (runStraight), which asks no front end.
enum class Entry { run, step, straight };

} // namespace

// The macro has to stand outside any namespace, which is why the unnamed one is closed above and
// opened again below. It makes the types known to QVariant, in which Qt Test keeps the columns of
// a data table.
Q_DECLARE_METATYPE(RunEnd)
Q_DECLARE_METATYPE(kestrix::CycleChange)
Q_DECLARE_METATYPE(Entry)

namespace {

constexpr const char* zero = "00000000";
// The messages are compared whole, so a change in wording, case or punctuation in the cycle makes
// the rows that expect them fail.
constexpr const char* outOfRange = "Memory address out of range!";
constexpr const char* divisionByZero = "Division by zero";
constexpr const char* infiniteIteration =
    "Your program has entered infinite iteration! Please add a stop command!";

// Operation codes, for writing instructions as ins(LOAD, "0101").
constexpr const char* LOAD = "0000";
constexpr const char* ADD = "0001";
constexpr const char* STORE = "0010";
constexpr const char* SUB = "0011";
constexpr const char* MUL = "0100";
constexpr const char* DIV = "0101";
constexpr const char* JUMP = "1001";
constexpr const char* JUMPZERO = "1010";
constexpr const char* JUMPPOS = "1011";
constexpr const char* JUMPFULL = "1100";
constexpr const char* STOP = "1111";

// Joins the two parts without checking them: ins(LOAD, "0101") is 00000101. Rows can therefore
// also build instructions with a letter in the address, such as 10011x00.
QByteArray ins(const char* code, const char* address) {
    return QByteArray(code) + address;
}

// Copies the text with its own length, so the view need not end in a null character, and the copy
// stays as it was when the machine changes later.
QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// In the order MAR, PC, CIR, CU, MWB, MRB, ACCU1, ACCU2.
QByteArrayList registerTexts(const MachineState& state) {
    // setRegisters and the expected lists in the rows depend on this order. Changing it here alone
    // would compare each register with the text meant for another.
    constexpr std::array order{Register::mar, Register::pc,  Register::cir,   Register::cu,
                               Register::mwb, Register::mrb, Register::accu1, Register::accu2};
    QByteArrayList texts;
    for (const Register r : order) {
        texts << bytes(state.reg(r));
    }
    return texts;
}

QByteArrayList cellTexts(const MachineState& state) {
    QByteArrayList texts;
    for (int i = 0; i < kestrix::cellCount; ++i) {
        texts << bytes(state.cell(i));
    }
    return texts;
}

// The list needs an entry for each cell, since at() does not allow an index past the end; a
// shorter program has to be filled up with zeros. The registers stay as they are.
void loadProgram(MachineState& state, const QByteArrayList& cells) {
    for (int i = 0; i < kestrix::cellCount; ++i) {
        state.setCell(i, cells.at(i).toStdString());
    }
}

// Stands in for the main window: answers step mode as told and keeps every step message
// together with the registers the window would show at that moment.
class Recorder : public kestrix::CycleFrontEnd {
public:
    // Keeps a reference and not a copy, so the registers are read as they are at each message. The
    // machine has to live at least as long as the recorder.
    Recorder(const MachineState& state, bool stepping) : state_(state), stepping_(stepping) {}

    bool stepmode() override { return stepping_; }
    void showstep(std::string_view message) override {
        steps << bytes(message);
        // Called in the middle of an instruction, so this catches the state between fetch and
        // execution, which the end of the run no longer shows. The two lists grow together: entry
        // i of one belongs to entry i of the other.
        registersAtStep << registerTexts(state_);
    }

    QByteArrayList steps;
    QList<QByteArrayList> registersAtStep;

private:
    const MachineState& state_;
    bool stepping_;
};

// Keeps the machine as each instruction left it, as the trace's rows show it.
class LastRow : public kestrix::CycleObserver {
public:
    explicit LastRow(const MachineState& state) : state_(state) {}

    // Each call overwrites the one before, so after the run the fields hold the state at the last
    // instruction that was reported. If none was reported, both lists stay empty.
    void instructionEnded(int, int, bool) override {
        registers = registerTexts(state_);
        cells = cellTexts(state_);
    }

    QByteArrayList registers;
    QByteArrayList cells;

private:
    const MachineState& state_;
};

// The fields have defaults, so a row names only what differs from a run that ends at a STOP,
// without a message and without a change to a cell. Named initialisers have to follow the order of
// the fields here.
struct Case {
    QByteArrayList program{};
    QByteArrayList registers{}; // at the end of the run, MAR to ACCU2 as registerTexts
    QByteArrayList cells{};     // at the end of the run; left empty when no cell changes
    RunEnd end = RunEnd::stop;
    QByteArray message{};   // the crash message or "Division by zero", else empty
    QByteArrayList steps{}; // the step messages in step mode, one for each instruction fetched
    int cellChanges = 0;
};

// Every case runs in each of the three ways, to the same end.
void addRows(const char* name, const Case& c) {
    // A program that leaves its cells alone need not repeat them: its own texts are then what the
    // end of the run is compared with.
    const QByteArrayList cells = c.cells.isEmpty() ? c.program : c.cells;
    for (const auto& [entry, entryName] :
         {std::pair{Entry::run, "run"}, std::pair{Entry::step, "step"},
          std::pair{Entry::straight, "straight"}}) {
        // The values go in by position, so their order has to match the columns declared in
        // runsProgram_data. The name of the entry is added to the row's name, which tells the
        // three runs of a case apart.
        QTest::addRow("%s (%s)", name, entryName) << entry << c.program << c.registers << cells
                                                  << c.end << c.message << c.steps << c.cellChanges;
    }
}

// Appends the whole list each time, so two repeats of a pass of four messages give eight messages
// in running order.
QByteArrayList repeated(const QByteArrayList& messages, int times) {
    QByteArrayList all;
    for (int i = 0; i < times; ++i) {
        all << messages;
    }
    return all;
}

// Cells 0 to 6 load cell 0; the run ends after cell 7, which holds the text under test.
void addEndOfStoreRow(const char* name, const QByteArray& cell7, const QByteArray& cu,
                      const QByteArray& step) {
    // The seven zeros are LOAD 0, which leave ACCU1 at 0. A code without an instruction writes CU
    // and nothing else after the fetch, and the PC still moves on from 7 to 8. The run therefore
    // ends at the end of the store and not in a crash.
    QByteArrayList program(7, zero);
    program << cell7;
    QByteArrayList steps;
    for (int i = 0; i < 7; ++i) {
        steps << "Step " + QByteArray::number(i) + ": 0000.0000";
    }
    steps << step;
    addRows(name, {.program = program,
                   .registers = {"00000111", "00001000", cell7, cu, zero, cell7, zero, zero},
                   .end = RunEnd::endOfStore,
                   .steps = steps});
}

// Cell 0 loads 42 from cell 7, cell 1 holds an instruction whose address names no cell.
void addOutOfRangeRow(const char* name, const char* code, const char* address) {
    // The run stops inside cell 1. MAR already holds the bad address, MRB still holds the
    // instruction because no data came, and the PC stays at 1. ACCU1 keeps the 42 loaded by cell
    // 0, so no operation has touched it.
    const QByteArray instruction = ins(code, address);
    const QByteArray forty2 = "00101010";
    // STORE puts ACCU1 into MWB before the address is tried, so MWB shows 42 after the crash. The
    // other operations leave it at 0.
    const bool isStore = QByteArray(code) == STORE;
    addRows(name,
            {.program = {ins(LOAD, "0111"), instruction, zero, zero, zero, zero, zero, forty2},
             .registers = {QByteArray("0000") + address, "00000001", instruction,
                           QByteArray("0000") + code, isStore ? forty2 : QByteArray(zero),
                           instruction, forty2, zero},
             .end = RunEnd::crash,
             .message = outOfRange,
             .steps = {"Step 0: 0000.0111", "Step 1: " + QByteArray(code) + "." + address}});
}

// LOAD x, the operation with y, a conditional jump to the STOP in cell 4 past the STOP in cell 3.
void addArithmeticRow(const char* name, const char* code, const char* x, const char* y,
                      const char* jump, const char* result, bool jumps) {
    // The two STOPs tell whether the jump was taken. If it was, the run ends in cell 4 with MAR 4
    // and PC 5; if not, in cell 3 with MAR 3 and PC 4. ACCU1 still holds the result, because
    // neither a jump nor STOP changes it.
    addRows(name, {.program = {ins(LOAD, "0110"), ins(code, "0111"), ins(jump, "0100"),
                               ins(STOP, "0000"), ins(STOP, "0000"), zero, x, y},
                   .registers = {jumps ? "00000100" : "00000011", jumps ? "00000101" : "00000100",
                                 "11110000", "00001111", zero, "11110000", result, y},
                   .steps = {"Step 0: 0000.0110", "Step 1: " + QByteArray(code) + ".0111",
                             "Step 2: " + QByteArray(jump) + ".0100",
                             jumps ? "Step 4: 1111.0000" : "Step 3: 1111.0000"}});
}

// LOAD 7, DIV by the divisor in cell 7: the run ends with CU, MAR, MRB and ACCU2 written, ACCU1
// and PC not.
void addDivisionByZeroRow(const char* name, const QByteArray& divisor) {
    addRows(name, {.program = {ins(LOAD, "0110"), ins(DIV, "0111"), ins(STOP, "0000"), zero, zero,
                               zero, "00000111", divisor},
                   .registers = {"00000111", "00000001", ins(DIV, "0111"), "00000101", zero,
                                 divisor, "00000111", divisor},
                   .end = RunEnd::divisionError,
                   .message = divisionByZero,
                   .steps = {"Step 0: 0000.0110", "Step 1: 0101.0111"}});
}

// The step messages of one pass through the countdown's loop in cells 0 to 3.
QByteArrayList countdownPass() {
    // LOAD 5, SUB 6, STORE 5, JUMPPOS 0. The message for a jump is the same whether or not it is
    // taken; only the next message shows where the run went on.
    return {"Step 0: 0000.0101", "Step 1: 0011.0110", "Step 2: 0010.0101", "Step 3: 1011.0000"};
}

// Writes down what an observer is told, one line per call.
class ObserverLog : public kestrix::CycleObserver {
public:
    void instructionEnded(int cell, int storedCell, bool jumped) override {
        // Builds lines such as "2 5" for cell 2 storing into cell 5, or "3 -1 jumped" for a jump
        // from cell 3. A stored cell of -1 means that the instruction wrote to none.
        calls << QByteArray::number(cell) + " " + QByteArray::number(storedCell) +
                     (jumped ? " jumped" : "");
    }
    QByteArrayList calls;
};

// The switch names each value and has no default, so a compiler that checks for missing cases can
// point here when an end is added. The empty text after it satisfies the return type.
QByteArray endText(RunEnd end) {
    switch (end) {
    case RunEnd::stop:
        return "stop";
    case RunEnd::endOfStore:
        return "end of store";
    case RunEnd::crash:
        return "crash";
    case RunEnd::divisionError:
        return "division error";
    }
    return {};
}

// The machine before each instruction of a run and what the observer said after it.
class BeforeEach : public kestrix::CycleObserver {
public:
    // The first state is taken here, before any instruction, so the program must already be loaded
    // when the object is made. After n calls the lists hold n + 1 states: number i is the machine
    // before instruction i, and number i + 1 the machine after it.
    explicit BeforeEach(const MachineState& state) : state_(state) { keep(); }

    void instructionEnded(int cell, int storedCell, bool jumped) override {
        calls << QByteArray::number(cell) + " " + QByteArray::number(storedCell) +
                     (jumped ? " jumped" : "");
        keep();
    }

    QList<QByteArrayList> registers; // before instruction i, then after the last
    QList<QByteArrayList> cells;
    QByteArrayList calls;

private:
    void keep() {
        registers << registerTexts(state_);
        cells << cellTexts(state_);
    }
    const MachineState& state_;
};

// The reverse of registerTexts: it writes back a list in the same order, so the two arrays have to
// stay alike. The list needs eight entries.
void setRegisters(MachineState& state, const QByteArrayList& texts) {
    constexpr std::array order{Register::mar, Register::pc,  Register::cir,   Register::cu,
                               Register::mwb, Register::mrb, Register::accu1, Register::accu2};
    for (std::size_t i = 0; i < order.size(); ++i) {
        state.setReg(order[i], texts.at(static_cast<qsizetype>(i)).toStdString());
    }
}

} // namespace

// The tests drive the cycle at three levels: whole programs through run and runStraight, the calls
// an observer gets on the way, and single instructions through runInstruction. Each test makes its
// own MachineState, so nothing carries over from one to the next; registersCarryOverToTheNextRun
// and jumpLimitRestartsWithEachRun run twice on one machine on purpose.
class TestCycle : public QObject {
    Q_OBJECT

private slots:
    void runsProgram_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QByteArrayList>("program");
        QTest::addColumn<QByteArrayList>("registers");
        QTest::addColumn<QByteArrayList>("cells");
        QTest::addColumn<RunEnd>("end");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArrayList>("steps");
        QTest::addColumn<int>("cellChanges");

        // The first pass stores 2 - 1 = 1 and jumps back; the second stores 0, JUMPPOS stays, and
        // the STOP in cell 4 leaves the PC at 5. Cell 5 goes from 2 to 1 to 0, which makes the two
        // changes.
        addRows("countdown from 2",
                {.program = {ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"),
                             ins(JUMPPOS, "0000"), ins(STOP, "0000"), "00000010", "00000001", zero},
                 .registers = {"00000100", "00000101", "11110000", "00001111", zero, "11110000",
                               zero, "00000001"},
                 .cells = {ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"),
                           ins(JUMPPOS, "0000"), ins(STOP, "0000"), zero, "00000001", zero},
                 .steps = repeated(countdownPass(), 2) << "Step 4: 1111.0000",
                 .cellChanges = 2});
        // A store of zeros is a program too: each cell reads as LOAD 0. After cell 7 the PC is 8,
        // which ends the run without a message, while MAR shows 0 from the last operand read.
        addRows("new program runs eight LOADs to the end of the store",
                {.program = QByteArrayList(8, zero),
                 .registers = {zero, "00001000", zero, zero, zero, zero, zero, zero},
                 .end = RunEnd::endOfStore,
                 .steps = {"Step 0: 0000.0000", "Step 1: 0000.0000", "Step 2: 0000.0000",
                           "Step 3: 0000.0000", "Step 4: 0000.0000", "Step 5: 0000.0000",
                           "Step 6: 0000.0000", "Step 7: 0000.0000"}});
        // STOP also moves the PC on, so it ends at 1, and CU holds the code of STOP. MAR stays at
        // 0, since STOP reads no operand.
        addRows(
            "STOP in cell 0",
            {.program = QByteArrayList{ins(STOP, "0000")} << QByteArrayList(7, zero),
             .registers = {zero, "00000001", "11110000", "00001111", zero, "11110000", zero, zero},
             .steps = {"Step 0: 1111.0000"}});

        // The jump limit: 257 jumps are taken, the 258th crashes.
        addRows("JUMP 0 crashes on its 258th jump",
                {.program = QByteArrayList{ins(JUMP, "0000")} << QByteArrayList(7, zero),
                 .registers = {zero, zero, "10010000", "00001001", zero, "10010000", zero, zero},
                 .end = RunEnd::crash,
                 .message = infiniteIteration,
                 .steps = QByteArrayList(258, "Step 0: 1001.0000")});
        // Cell 5 starts at 255, so the loop runs 255 passes and JUMPPOS jumps after all but the
        // last. From then on SUB stays at 0 and each pass falls through to the JUMP in cell 4.
        // That JUMP is reached four times: it takes jumps 255, 256 and 257, and the 258th crashes
        // with the PC still at 4.
        addRows("jumps of two loops count together",
                {.program = {ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"),
                             ins(JUMPPOS, "0000"), ins(JUMP, "0000"), "11111111", "00000001", zero},
                 .registers = {"00000100", "00000100", "10010000", "00001001", zero, "10010000",
                               zero, "00000001"},
                 .cells = {ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"),
                           ins(JUMPPOS, "0000"), ins(JUMP, "0000"), zero, "00000001", zero},
                 .end = RunEnd::crash,
                 .message = infiniteIteration,
                 // 254 JUMPPOS jumps count down from 255; JUMP 0 then takes jumps 255 to 257.
                 .steps = repeated(countdownPass(), 255)
                          << "Step 4: 1001.0000"
                          << repeated(countdownPass() << "Step 4: 1001.0000", 3),
                 // Once cell 5 holds 0, storing 0 into it again is no change.
                 .cellChanges = 255});
        // ACCU1 holds 1, which is neither 0 nor 255, so JUMPZERO and JUMPFULL fall through in each
        // round. If they counted, the limit would be reached after about a third of the rounds; as
        // it is, the JUMP in cell 3 runs 258 times.
        addRows(
            "conditional jumps not taken do not count",
            {.program = {ins(LOAD, "0111"), ins(JUMPZERO, "0000"), ins(JUMPFULL, "0000"),
                         ins(JUMP, "0001"), zero, zero, zero, "00000001"},
             .registers = {"00000011", "00000011", "10010001", "00001001", zero, "10010001",
                           "00000001", zero},
             .end = RunEnd::crash,
             .message = infiniteIteration,
             .steps = QByteArrayList{"Step 0: 0000.0111"} << repeated(
                          {"Step 1: 1010.0000", "Step 2: 1100.0000", "Step 3: 1001.0001"}, 258)});

        // Addresses 8 to 15 name no cell.
        addRows("JUMP 8 ends the run at the end of the store",
                {.program = QByteArrayList{ins(JUMP, "1000")} << QByteArrayList(7, zero),
                 .registers = {"00001000", "00001000", "10011000", "00001001", zero, "10011000",
                               zero, zero},
                 .end = RunEnd::endOfStore,
                 .steps = {"Step 0: 1001.1000"}});
        // A PC of 8 is what cell 7 leaves behind and counts as the normal end; 9 does not, so the
        // next fetch fails. MAR already shows 9, but CIR and MRB keep the JUMP, and no second step
        // message comes because no second instruction was fetched.
        addRows("JUMP 9 crashes at the next instruction fetch",
                {.program = QByteArrayList{ins(JUMP, "1001")} << QByteArrayList(7, zero),
                 .registers = {"00001001", "00001001", "10011001", "00001001", zero, "10011001",
                               zero, zero},
                 .end = RunEnd::crash,
                 .message = outOfRange,
                 .steps = {"Step 0: 1001.1001"}});
        // An address part that is no word reads as str4tobin reads it: "1x00" as 8, "1x01" as 9.
        addRows("JUMP to 1x00 ends the run at the end of the store",
                {.program = QByteArrayList{ins(JUMP, "1x00")} << QByteArrayList(7, zero),
                 .registers = {"00001x00", "00001x00", "10011x00", "00001001", zero, "10011x00",
                               zero, zero},
                 .end = RunEnd::endOfStore,
                 .steps = {"Step 0: 1001.1x00"}});
        // The x reads as 0, so the value is 9 and not the 8 that ends a run normally. PC and MAR
        // keep the text with its letter; reading it as a number does not tidy it up.
        addRows("JUMP to 1x01 crashes at the next instruction fetch",
                {.program = QByteArrayList{ins(JUMP, "1x01")} << QByteArrayList(7, zero),
                 .registers = {"00001x01", "00001x01", "10011x01", "00001001", zero, "10011x01",
                               zero, zero},
                 .end = RunEnd::crash,
                 .message = outOfRange,
                 .steps = {"Step 0: 1001.1x01"}});
        addOutOfRangeRow("LOAD from 8", LOAD, "1000");
        addOutOfRangeRow("ADD from 9", ADD, "1001");
        addOutOfRangeRow("SUB from 10", SUB, "1010");
        addOutOfRangeRow("MUL from 11", MUL, "1011");
        // The address is checked first, so the row expects the address message and not the one for
        // division. ACCU2 stays at 0, as no divisor was read.
        addOutOfRangeRow("DIV from 12 crashes before dividing", DIV, "1100");
        addOutOfRangeRow("STORE to 8", STORE, "1000");
        addOutOfRangeRow("STORE to 15", STORE, "1111");
        // Reading x as 0 would make this address 5, a cell that exists. A data access does not
        // read it that way: it needs a proper word and crashes.
        addOutOfRangeRow("LOAD from an address with a letter", LOAD, "01x1");
        addOutOfRangeRow("STORE to an address with a letter", STORE, "010x");

        addEndOfStoreRow("code 0110 has no instruction", "01100101", "00000110",
                         "Step 7: 0110.0101");
        addEndOfStoreRow("code 0111 has no instruction", "01110101", "00000111",
                         "Step 7: 0111.0101");
        addEndOfStoreRow("code 1000 has no instruction", "10000101", "00001000",
                         "Step 7: 1000.0101");
        addEndOfStoreRow("code 1101 has no instruction", "11010101", "00001101",
                         "Step 7: 1101.0101");
        addEndOfStoreRow("code 1110 has no instruction", "11100101", "00001110",
                         "Step 7: 1110.0101");
        // The letter stays in CU. A code has to match an instruction character by character, so
        // 1o11 is not taken for 1011.
        addEndOfStoreRow("code with a letter has no instruction", "1o110101", "00001o11",
                         "Step 7: 1o11.0101");
        // The first four characters are the code and the next four the address, as far as there
        // are any. With three, the code is 011, the address is empty and the step message ends at
        // the point. CU gets the same three characters behind its four zeros.
        addEndOfStoreRow("three characters have no instruction", "011", "0000011", "Step 7: 011.");
        addEndOfStoreRow("empty text has no instruction", "", "0000", "Step 7: .");

        // Saturation, and the conditional jump that follows it.
        addArithmeticRow("ADD 200 + 100 saturates at 255, JUMPFULL jumps", ADD, "11001000",
                         "01100100", JUMPFULL, "11111111", true);
        // 200 + 55 reaches 255 without going over it. JUMPFULL asks whether ACCU1 is 255, not
        // whether a sum was cut off, so it jumps here as it does after 200 + 100.
        addArithmeticRow("ADD 200 + 55 is 255, JUMPFULL jumps", ADD, "11001000", "00110111",
                         JUMPFULL, "11111111", true);
        addArithmeticRow("ADD 200 + 54 is 254, JUMPFULL stays", ADD, "11001000", "00110110",
                         JUMPFULL, "11111110", false);
        // The true result would be -2. ACCU1 stops at 0 instead, and JUMPZERO treats this like any
        // other 0.
        addArithmeticRow("SUB 3 - 5 saturates at 0, JUMPZERO jumps", SUB, "00000011", "00000101",
                         JUMPZERO, zero, true);
        addArithmeticRow("SUB 5 - 3 is 2, JUMPZERO stays", SUB, "00000101", "00000011", JUMPZERO,
                         "00000010", false);
        // JUMPPOS needs a number greater than 0, so at 0 exactly it goes on to the next cell.
        addArithmeticRow("SUB 5 - 5 is 0, JUMPPOS stays", SUB, "00000101", "00000101", JUMPPOS,
                         zero, false);
        // 16 x 16 is 256, the smallest product past the range, and is cut to 255. The next row,
        // with 240, shows that a product inside the range is left alone.
        addArithmeticRow("MUL 16 x 16 saturates at 255, JUMPFULL jumps", MUL, "00010000",
                         "00010000", JUMPFULL, "11111111", true);
        addArithmeticRow("MUL 16 x 15 is 240, JUMPFULL stays", MUL, "00010000", "00001111",
                         JUMPFULL, "11110000", false);
        // The quotient is rounded down: 7 / 2 gives 3, and in the next row 1 / 2 gives 0, which is
        // enough for JUMPZERO to jump.
        addArithmeticRow("DIV 7 / 2 is 3, JUMPPOS jumps", DIV, "00000111", "00000010", JUMPPOS,
                         "00000011", true);
        addArithmeticRow("DIV 1 / 2 is 0, JUMPZERO jumps", DIV, "00000001", "00000010", JUMPZERO,
                         zero, true);
        addDivisionByZeroRow("DIV by 00000000 ends the run", zero);
        addDivisionByZeroRow("DIV by an empty text ends the run", "");
        // Only the first eight characters count as a number. They are all 0 here, so the 1 in
        // ninth place does not save the division, though ACCU2 and MRB show the whole text.
        addDivisionByZeroRow("DIV by a 1 only after the eighth character ends the run",
                             "000000001");
        // Characters other than 1 add nothing to the value, so eight letters divide like 0 and end
        // the run in the same way.
        addDivisionByZeroRow("DIV by letters ends the run", "abcdefgh");

        // Texts of other lengths, as instructions and as data.
        addRows("four-character LOAD has an empty address",
                {.program = QByteArrayList{"0000"} << QByteArrayList(7, zero),
                 .registers = {"0000", zero, "0000", zero, zero, "0000", zero, zero},
                 .end = RunEnd::crash,
                 .message = outOfRange,
                 .steps = {"Step 0: 0000."}});
        // The empty address leaves 0000 in PC and MAR, four characters and not eight. That is not
        // the address of cell 0: the next fetch crashes instead of running the JUMP again.
        addRows("four-character JUMP goes to an address that names no cell",
                {.program = QByteArrayList{"1001"} << QByteArrayList(7, zero),
                 .registers = {"0000", "0000", "1001", "00001001", zero, "1001", zero, zero},
                 .end = RunEnd::crash,
                 .message = outOfRange,
                 .steps = {"Step 0: 1001."}});
        // ACCU1 takes the empty text and counts as 0, so JUMPZERO goes to cell 3. There 0 + 3
        // gives 3, written as a full word of eight characters again.
        addRows("empty data reads as 0",
                {.program = {ins(LOAD, "0101"), ins(JUMPZERO, "0011"), ins(STOP, "0000"),
                             ins(ADD, "0110"), ins(STOP, "0000"), "", "00000011", zero},
                 .registers = {"00000100", "00000101", "11110000", "00001111", zero, "11110000",
                               "00000011", "00000011"},
                 .steps = {"Step 0: 0000.0101", "Step 1: 1010.0011", "Step 3: 0001.0110",
                           "Step 4: 1111.0000"}});
        // The missing places on the right count as 0, so 0011 reads as 00110000, which is 48 and
        // not 3. 48 + 1 gives 49, or 00110001.
        addRows("four-character data is read from the left",
                {.program = {ins(LOAD, "0101"), ins(ADD, "0110"), ins(STOP, "0000"), zero, zero,
                             "0011", "00000001", zero},
                 .registers = {"00000010", "00000011", "11110000", "00001111", zero, "11110000",
                               "00110001", "00000001"},
                 .steps = {"Step 0: 0000.0101", "Step 1: 0001.0110", "Step 2: 1111.0000"}});
        // Code and address come from the first eight characters: 0000 and 0110 make LOAD 6. The
        // four characters left over change nothing, but CIR and MRB keep them.
        addRows(
            "twelve-character instructions decode their first eight characters",
            {.program = {"000001101111", "111100001111", zero, zero, zero, zero, "00101010", zero},
             .registers = {"00000001", "00000010", "111100001111", "00001111", zero, "111100001111",
                           "00101010", zero},
             .steps = {"Step 0: 0000.0110", "Step 1: 1111.0000"}});
        // LOAD and STORE move the text without reading it as a number, so all twelve characters
        // reach MWB and cell 5. ADD does calculate: it takes the first eight as 5, adds 1, and
        // leaves a normal word for 6.
        addRows("twelve-character data is loaded and stored whole",
                {.program = {ins(LOAD, "0110"), ins(STORE, "0101"), ins(ADD, "0111"),
                             ins(STOP, "0000"), zero, zero, "000001011111", "00000001"},
                 .registers = {"00000011", "00000100", "11110000", "00001111", "000001011111",
                               "11110000", "00000110", "00000001"},
                 .cells = {ins(LOAD, "0110"), ins(STORE, "0101"), ins(ADD, "0111"),
                           ins(STOP, "0000"), zero, "000001011111", "000001011111", "00000001"},
                 .steps = {"Step 0: 0000.0110", "Step 1: 0010.0101", "Step 2: 0001.0111",
                           "Step 3: 1111.0000"},
                 .cellChanges = 1});
        // The value of 001x would be 2, yet the run does not go on in cell 2. The normal end at 8
        // is judged by value, as with 1x00, but fetching from a cell needs a proper address.
        addRows("JUMP to an address with a letter crashes at the next instruction fetch",
                {.program = QByteArrayList{"1001001x"} << QByteArrayList(7, zero),
                 .registers = {"0000001x", "0000001x", "1001001x", "00001001", zero, "1001001x",
                               zero, zero},
                 .end = RunEnd::crash,
                 .message = outOfRange,
                 .steps = {"Step 0: 1001.001x"}});
        // What counts as a change is the text and not its value. Both texts read as 0, but the
        // cell shows something else afterwards, so a display that waits for the change must be
        // told. The next row tests the opposite direction.
        addRows("STORE of a word over an odd text of the same value is a change",
                {.program = {ins(LOAD, "0110"), ins(STORE, "0101"), ins(STOP, "0000"), zero, zero,
                             "0000000x", zero, zero},
                 .registers = {"00000010", "00000011", "11110000", "00001111", zero, "11110000",
                               zero, zero},
                 .cells = {ins(LOAD, "0110"), ins(STORE, "0101"), ins(STOP, "0000"), zero, zero,
                           zero, zero, zero},
                 .steps = {"Step 0: 0000.0110", "Step 1: 0010.0101", "Step 2: 1111.0000"},
                 .cellChanges = 1});
        addRows("STORE of an odd text over a word of the same value is a change",
                {.program = {ins(LOAD, "0110"), ins(STORE, "0101"), ins(STOP, "0000"), zero, zero,
                             zero, "0000000x", zero},
                 .registers = {"00000010", "00000011", "11110000", "00001111", "0000000x",
                               "11110000", "0000000x", zero},
                 .cells = {ins(LOAD, "0110"), ins(STORE, "0101"), ins(STOP, "0000"), zero, zero,
                           "0000000x", "0000000x", zero},
                 .steps = {"Step 0: 0000.0110", "Step 1: 0010.0101", "Step 2: 1111.0000"},
                 .cellChanges = 1});
        // The same text is written over itself, so no change is reported, though the STORE did
        // run: MWB holds the text. No cells are named, so the program's own are expected.
        addRows("STORE of the text the cell holds is no change",
                {.program = {ins(LOAD, "0101"), ins(STORE, "0101"), ins(STOP, "0000"), zero, zero,
                             "01010101", zero, zero},
                 .registers = {"00000010", "00000011", "11110000", "00001111", "01010101",
                               "11110000", "01010101", zero},
                 .steps = {"Step 0: 0000.0101", "Step 1: 0010.0101", "Step 2: 1111.0000"}});
    }
    void runsProgram() {
        QFETCH(Entry, entry);
        QFETCH(QByteArrayList, program);
        QFETCH(QByteArrayList, registers);
        QFETCH(QByteArrayList, cells);
        QFETCH(RunEnd, end);
        QFETCH(QByteArray, message);
        QFETCH(QByteArrayList, steps);
        QFETCH(int, cellChanges);

        MachineState state;
        loadProgram(state, program);
        int changes = 0;
        // Subscribed after loadProgram, so the count holds only what the run changes and not the
        // loading of the cells.
        const auto subscription = state.onCellChanged([&](int) { ++changes; });
        const bool stepping = entry == Entry::step;
        Recorder recorder(state, stepping);
        LastRow lastRow(state);
        // runStraight takes no front end, so in that case the recorder is never asked and its list
        // stays empty. Both ways get the same observer, which lets the checks below apply to all
        // three entries.
        const kestrix::RunResult result = entry == Entry::straight
                                              ? kestrix::runStraight(state, &lastRow)
                                              : kestrix::run(state, recorder, &lastRow);

        QCOMPARE(registerTexts(state), registers);
        QCOMPARE(cellTexts(state), cells);
        QCOMPARE(result.end, end);
        QCOMPARE(bytes(result.message), message);
        // The step messages are listed even for runs that show none, since their number is also
        // the number of instructions expected. An instruction that crashes after its fetch counts;
        // a failed fetch does not.
        QCOMPARE(result.instructions, steps.size());
        // The run writes nothing after its last row, also when it crashes or divides by zero:
        // the window shows the state the row shows.
        QCOMPARE(lastRow.registers, registers);
        QCOMPARE(lastRow.cells, cells);
        // Without step mode the expected list is empty, so a front end that answers no must get no
        // message at all.
        QCOMPARE(recorder.steps, stepping ? steps : QByteArrayList{});
        QCOMPARE(changes, cellChanges);
    }

    void observerFollowsTheRun_data() {
        QTest::addColumn<QByteArrayList>("program");
        QTest::addColumn<QByteArrayList>("calls");
        const QByteArrayList countdownFrom2 = {
            ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"), ins(JUMPPOS, "0000"),
            ins(STOP, "0000"), "00000010",       "00000001",         zero};
        // The last line has two spaces because the message between them is empty, and its 1 is the
        // number of jumps. Cell 3 appears twice, with "jumped" only in the pass in which JUMPPOS
        // was taken.
        QTest::newRow("countdown from 2")
            << countdownFrom2
            << QByteArrayList{"0 -1", "1 -1", "2 5",  "3 -1 jumped", "0 -1",
                              "1 -1", "2 5",  "3 -1", "4 -1",        "end: stop  1"};
        // The observer learns which cell a STORE wrote to even if the text stayed the same. This
        // differs from onCellChanged, which reports no change for such a STORE.
        QTest::newRow("STORE of the text the cell holds still names the cell")
            << QByteArrayList{ins(LOAD, "0101"),
                              ins(STORE, "0101"),
                              ins(STOP, "0000"),
                              zero,
                              zero,
                              "01010101",
                              zero,
                              zero}
            << QByteArrayList{"0 -1", "1 5", "2 -1", "end: stop  0"};
        QTest::newRow("end of the store")
            << QByteArrayList(8, zero) << QByteArrayList{"0 -1", "1 -1", "2 -1",
                                                         "3 -1", "4 -1", "5 -1",
                                                         "6 -1", "7 -1", "end: end of store  0"};
        // The crashing STORE is still reported, so a trace has a row for it, but with -1, because
        // no cell was written.
        QTest::newRow("STORE to 8 ends its instruction, then the run")
            << (QByteArrayList{ins(STORE, "1000")} << QByteArrayList(7, zero))
            << QByteArrayList{"0 -1", QByteArray("end: crash ") + outOfRange + " 0"};
        // The JUMP itself succeeds, is reported as a jump and counts as one. The crash comes only
        // with the fetch from 9, and no further call follows for it.
        QTest::newRow("a failed instruction fetch begins no instruction")
            << (QByteArrayList{ins(JUMP, "1001")} << QByteArrayList(7, zero))
            << QByteArrayList{"0 -1 jumped", QByteArray("end: crash ") + outOfRange + " 1"};
        // The DIV that fails is reported like any other instruction, with no cell stored, and the
        // run's result then carries the message.
        QTest::newRow("division by zero")
            << QByteArrayList{ins(LOAD, "0110"),
                              ins(DIV, "0111"),
                              zero,
                              zero,
                              zero,
                              zero,
                              "00000111",
                              zero}
            << QByteArrayList{"0 -1", "1 -1", "end: division error Division by zero 0"};
    }
    // The observer's calls, then the run's result.
    void observerFollowsTheRun() {
        QFETCH(QByteArrayList, program);
        QFETCH(QByteArrayList, calls);
        MachineState state;
        loadProgram(state, program);
        Recorder frontEnd(state, false);
        ObserverLog log;
        const kestrix::RunResult result = kestrix::run(state, frontEnd, &log);
        // Adding the result as one more line lets a single comparison cover the calls, their
        // order, the end, the message and the number of jumps.
        log.calls << "end: " + endText(result.end) + " " + bytes(result.message) + " " +
                         QByteArray::number(result.jumps);
        QCOMPARE(log.calls, calls);
    }

    void stepMessageShowsTheStateAfterTheFetch() {
        MachineState state;
        loadProgram(state, {ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"),
                            ins(JUMPPOS, "0000"), ins(STOP, "0000"), "00000010", "00000001", zero});
        Recorder recorder(state, true);
        kestrix::run(state, recorder);
        // The entries at 3 and 4 are read below, so there must be at least five. The message comes
        // after the fetch and before the decoding: CIR and MRB already hold the new instruction
        // while CU still holds the code of the last one.
        QVERIFY(recorder.registersAtStep.size() > 4);
        // JUMPPOS about to execute: CU still shows the STORE before it.
        QCOMPARE(recorder.registersAtStep.at(3),
                 QByteArrayList({"00000011", "00000011", "10110000", "00000010", "00000001",
                                 "10110000", "00000001", "00000001"}));
        // The LOAD after the jump: PC and MAR show the jump's target, CU the jump.
        QCOMPARE(recorder.registersAtStep.at(4),
                 QByteArrayList({zero, zero, "00000101", "00001011", "00000001", "00000101",
                                 "00000001", "00000001"}));
    }

    void registersCarryOverToTheNextRun() {
        MachineState state;
        // LOAD 6, ADD 7, STORE 5, STOP: 2 + 3 leaves 5 in ACCU1, MWB and cell 5, and the 3 in
        // ACCU2. These are the values the second run is expected to find.
        loadProgram(state, {ins(LOAD, "0110"), ins(ADD, "0111"), ins(STORE, "0101"),
                            ins(STOP, "0000"), zero, zero, "00000010", "00000011"});
        Recorder first(state, false);
        kestrix::run(state, first);
        QCOMPARE(registerTexts(state),
                 QByteArrayList({"00000011", "00000100", "11110000", "00001111", "00000101",
                                 "11110000", "00000101", "00000011"}));

        // The second program starts with ADD and has no LOAD, so its result depends on what ACCU1
        // kept: 5 + 1 gives 6. Had the register been cleared, the result would be 1.
        state.setCell(0, ins(ADD, "0110").toStdString());
        state.setCell(1, ins(STOP, "0000").toStdString());
        state.setCell(6, "00000001");
        Recorder second(state, true);
        kestrix::run(state, second);

        QCOMPARE(second.steps, QByteArrayList({"Step 0: 0001.0110", "Step 1: 1111.0000"}));
        // Only CU and PC restart; ACCU1, ACCU2 and MWB are the first run's.
        QCOMPARE(second.registersAtStep.first(),
                 QByteArrayList({zero, zero, ins(ADD, "0110"), zero, "00000101", ins(ADD, "0110"),
                                 "00000101", "00000011"}));
        // ACCU1 and ACCU2 hold the new sum and operand. MWB still holds the 5 of the first run,
        // because the second program stores nothing.
        QCOMPARE(registerTexts(state),
                 QByteArrayList({"00000001", "00000010", "11110000", "00001111", "00000101",
                                 "11110000", "00000110", "00000001"}));
    }

    // A run with one rule changed: the same cycle, with that one step as a learner may wrongly
    // believe it works.
    void changedRule_data() {
        using kestrix::CycleChange;
        // Each row fixes one change and the smallest program that shows it. Rows with
        // CycleChange::none run the same programs under the normal rules, so the effect of a
        // change can be read from the difference.
        QTest::addColumn<CycleChange>("change");
        QTest::addColumn<QByteArrayList>("program");
        QTest::addColumn<QByteArray>("accu1");
        QTest::addColumn<QByteArray>("pc");
        QTest::addColumn<QByteArrayList>("cells"); // empty: as the program
        QTest::addColumn<RunEnd>("end");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("jumps");
        const QByteArray three = "00000011";
        const QByteArray five = "00000101";
        // 3 + 5 = 8 under the normal rules. Several changes run this program, so their results
        // compare directly with the first row.
        const QByteArrayList addition = {
            ins(LOAD, "0110"), ins(ADD, "0111"), ins(STOP, "0000"), zero, zero, zero, three, five};
        QTest::newRow("none: the processor as it is")
            << CycleChange::none << addition << QByteArray("00001000") << QByteArray("00000011")
            << QByteArrayList{} << RunEnd::stop << QByteArray() << 0;
        // LOAD 6 puts the number 6 into ACCU1 instead of the 3 in cell 6, and ADD, which is
        // unchanged, makes 6 + 5 = 11.
        QTest::newRow("LOAD takes the address part as the number")
            << CycleChange::loadImmediate << addition << QByteArray("00001011")
            << QByteArray("00000011") << QByteArrayList{} << RunEnd::stop << QByteArray() << 0;
        // Address 9 names no cell and would crash a normal LOAD. Here it is only a number, so
        // ACCU1 becomes 9 and the run goes on to the STOP.
        QTest::newRow("LOAD of an address past the store reads no cell")
            << CycleChange::loadImmediate
            << (QByteArrayList{ins(LOAD, "1001"), ins(STOP, "0000")} << QByteArrayList(6, zero))
            << QByteArray("00001001") << QByteArray("00000010") << QByteArrayList{} << RunEnd::stop
            << QByteArray() << 0;
        // The STORE works backwards: ACCU1 loses its 3 and takes the 5 of cell 7, while the cell
        // stays as it was. That is why no other cells are expected.
        QTest::newRow("STORE copies the cell into ACCU1")
            << CycleChange::storeCopiesBack << QByteArrayList{ins(LOAD, "0110"),
                                                              ins(STORE, "0111"),
                                                              ins(STOP, "0000"),
                                                              zero,
                                                              zero,
                                                              zero,
                                                              three,
                                                              five}
            << five << QByteArray("00000011") << QByteArrayList{} << RunEnd::stop << QByteArray()
            << 0;
        // The changed STORE still needs a cell to read from, so address 8 crashes as usual, with
        // PC and ACCU1 still at 0.
        QTest::newRow("STORE past the store still crashes")
            << CycleChange::storeCopiesBack
            << (QByteArrayList{ins(STORE, "1000")} << QByteArrayList(7, zero)) << QByteArray(zero)
            << QByteArray(zero) << QByteArrayList{} << RunEnd::crash << QByteArray(outOfRange) << 0;
        // The sum 3 + 5 = 8 goes to cell 7, where the operand was, and ACCU1 keeps its 3.
        QTest::newRow("ADD stores the sum into the cell")
            << CycleChange::addStores << addition << three << QByteArray("00000011")
            << QByteArrayList{ins(LOAD, "0110"),
                              ins(ADD, "0111"),
                              ins(STOP, "0000"),
                              zero,
                              zero,
                              zero,
                              three,
                              "00001000"}
            << RunEnd::stop << QByteArray() << 0;
        // 200 + 100 is cut to 255 before it reaches the cell, so only the place of the result has
        // changed and not the limit. ACCU1 keeps 200.
        QTest::newRow("ADD into the cell stops at 255")
            << CycleChange::addStores << QByteArrayList{ins(LOAD, "0110"),
                                                        ins(ADD, "0111"),
                                                        ins(STOP, "0000"),
                                                        zero,
                                                        zero,
                                                        zero,
                                                        "11001000",
                                                        "01100100"}
            << QByteArray("11001000") << QByteArray("00000011") << QByteArrayList{ins(LOAD, "0110"),
                                                                                  ins(ADD, "0111"),
                                                                                  ins(STOP, "0000"),
                                                                                  zero,
                                                                                  zero,
                                                                                  zero,
                                                                                  "11001000",
                                                                                  "11111111"}
            << RunEnd::stop << QByteArray() << 0;
        // JUMPPOS at 0 stays on itself: a jump to itself, until the jump limit.
        const QByteArrayList jumpposAtZero = {ins(LOAD, "0111"),
                                              ins(JUMPPOS, "0011"),
                                              ins(STOP, "0000"),
                                              ins(STOP, "0000"),
                                              zero,
                                              zero,
                                              zero,
                                              zero};
        // JUMPPOS does not jump at 0, and with this change the PC stays at 1, so the same
        // instruction runs again. Each repeat counts as a jump, and after 257 of them the next one
        // crashes. The limit is what makes this run end.
        QTest::newRow("the PC stays on a jump not taken")
            << CycleChange::pcStays << jumpposAtZero << QByteArray(zero) << QByteArray("00000001")
            << QByteArrayList{} << RunEnd::crash << QByteArray(infiniteIteration) << 257;
        // JUMPPOS 3 now also jumps at 0 and reaches the STOP in cell 3, which leaves the PC at 4.
        // In the next row, under the normal rule, the run stops in cell 2 with PC 3.
        QTest::newRow("JUMPPOS also jumps at 0")
            << CycleChange::jumpposAtZero << jumpposAtZero << QByteArray(zero)
            << QByteArray("00000100") << QByteArrayList{} << RunEnd::stop << QByteArray() << 1;
        QTest::newRow("JUMPPOS at 0 as it is")
            << CycleChange::none << jumpposAtZero << QByteArray(zero) << QByteArray("00000011")
            << QByteArrayList{} << RunEnd::stop << QByteArray() << 0;
        // 3 - 5 is -2, and adding 256 gives 254, or 11111110, where the normal rule would stop at
        // 0.
        QTest::newRow("SUB wraps below 0")
            << CycleChange::subWraps << QByteArrayList{ins(LOAD, "0110"),
                                                       ins(SUB, "0111"),
                                                       ins(STOP, "0000"),
                                                       zero,
                                                       zero,
                                                       zero,
                                                       three,
                                                       five}
            << QByteArray("11111110") << QByteArray("00000011") << QByteArrayList{} << RunEnd::stop
            << QByteArray() << 0;
        // 20 x 13 is 260. Taking away 256 leaves 4, where the normal rule would stop at 255.
        QTest::newRow("MUL wraps past 255")
            << CycleChange::mulWraps << QByteArrayList{ins(LOAD, "0110"),
                                                       ins(MUL, "0111"),
                                                       ins(STOP, "0000"),
                                                       zero,
                                                       zero,
                                                       zero,
                                                       "00010100",
                                                       "00001101"}
            << QByteArray("00000100") << QByteArray("00000011") << QByteArrayList{} << RunEnd::stop
            << QByteArray() << 0;
        // JUMP 2 goes to cell 3, whose STOP leaves the PC at 4. A normal jump would stop in cell 2
        // and leave 3, so the PC alone tells the two apart.
        QTest::newRow("a jump goes to the cell after its address")
            << CycleChange::jumpAfterAddress
            << (QByteArrayList{ins(JUMP, "0010"), ins(STOP, "0000"), ins(STOP, "0000"),
                               ins(STOP, "0000")}
                << QByteArrayList(4, zero))
            << QByteArray(zero) << QByteArray("00000100") << QByteArrayList{} << RunEnd::stop
            << QByteArray() << 1;
        // The cell after 7 would be 8, and the run treats that as the normal end of the store, not
        // as a crash. The jump still counts as one.
        QTest::newRow("a jump to cell 7 goes past the store")
            << CycleChange::jumpAfterAddress
            << (QByteArrayList{ins(JUMP, "0111")} << QByteArrayList(7, zero)) << QByteArray(zero)
            << QByteArray("00001000") << QByteArrayList{} << RunEnd::endOfStore << QByteArray()
            << 1;
        // The program has no MUL, so a change to MUL must leave each result as the first row has
        // it.
        QTest::newRow("a changed rule changes nothing else")
            << CycleChange::mulWraps << addition << QByteArray("00001000") << QByteArray("00000011")
            << QByteArrayList{} << RunEnd::stop << QByteArray() << 0;
    }
    void changedRule() {
        QFETCH(kestrix::CycleChange, change);
        QFETCH(QByteArrayList, program);
        QFETCH(QByteArray, accu1);
        QFETCH(QByteArray, pc);
        QFETCH(QByteArrayList, cells);
        QFETCH(RunEnd, end);
        QFETCH(QByteArray, message);
        QFETCH(int, jumps);
        MachineState state;
        loadProgram(state, program);
        Recorder frontEnd(state, false);
        // No observer is passed: nullptr is allowed there, and only the final state and the result
        // are compared.
        const kestrix::RunResult result = kestrix::run(state, frontEnd, nullptr, change);
        QCOMPARE(bytes(state.reg(Register::accu1)), accu1);
        QCOMPARE(bytes(state.reg(Register::pc)), pc);
        QCOMPARE(cellTexts(state), cells.isEmpty() ? program : cells);
        QCOMPARE(result.end, end);
        QCOMPARE(bytes(result.message), message);
        QCOMPARE(result.jumps, jumps);
    }

    // One instruction alone, from the machine before it in a run, leaves what it left in the
    // run and tells the same: the practice's outcomes are the run's.
    void oneInstructionAsInTheRun_data() {
        // The rows cover different ways for an instruction to end: plain steps, jumps taken and
        // not taken, a crash on an address, a division by zero and the jump limit. No results are
        // listed, because the whole run supplies them.
        QTest::addColumn<QByteArrayList>("program");
        QTest::newRow("countdown from 3") << QByteArrayList{
            ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"), ins(JUMPPOS, "0000"),
            ins(STOP, "0000"), "00000011",       "00000001",         zero};
        QTest::newRow("STORE past the store")
            << (QByteArrayList{ins(LOAD, "0111"), ins(STORE, "1000")} << QByteArrayList(6, zero));
        QTest::newRow("division by zero") << QByteArrayList{
            ins(LOAD, "0110"), ins(DIV, "0111"), zero, zero, zero, zero, "00000111", zero};
        QTest::newRow("odd texts") << QByteArrayList{
            ins(LOAD, "0111"), "0010011", ins(ADD, "0111"), "abc", "", zero, zero, "0101x"};
        QTest::newRow("JUMP 0 until the jump limit")
            << (QByteArrayList{ins(JUMP, "0000")} << QByteArrayList(7, zero));
        QTest::newRow("end of the store") << QByteArrayList(8, zero);
    }
    void oneInstructionAsInTheRun() {
        QFETCH(QByteArrayList, program);
        MachineState state;
        loadProgram(state, program);
        Recorder frontEnd(state, false);
        // Made after loadProgram, because its constructor already takes the state before the first
        // instruction. It then records the run that the single steps below are held against.
        BeforeEach before(state);
        const kestrix::RunResult result = kestrix::run(state, frontEnd, &before);
        // A single instruction cannot know how many jumps came before it, so the count is kept
        // here and handed in. Without it, the row with JUMP 0 would never reach the limit and its
        // last instruction would not crash.
        int jumps = 0;
        for (qsizetype i = 0; i < before.calls.size(); ++i) {
            // A new machine for each instruction takes its registers and cells from the record
            // alone, so an error in one step cannot carry over into the next.
            MachineState alone;
            setRegisters(alone, before.registers.at(i));
            loadProgram(alone, before.cells.at(i));
            const kestrix::InstructionResult one = kestrix::runInstruction(alone, jumps);
            QCOMPARE(registerTexts(alone), before.registers.at(i + 1));
            QCOMPARE(cellTexts(alone), before.cells.at(i + 1));
            const bool last = i + 1 == before.calls.size();
            if (!one.end || *one.end == RunEnd::stop) {
                // The recorded call starts with the cell's number, which the single instruction
                // does not report. Cutting behind the first space turns "3 -1 jumped" into "-1
                // jumped", the form built on the left.
                QCOMPARE(QByteArray::number(one.storedCell) + (one.jumped ? " jumped" : ""),
                         before.calls.at(i).mid(before.calls.at(i).indexOf(' ') + 1));
            } else {
                // An instruction that ends the run in any way but a STOP must be the last one
                // recorded, and must give the same end and message as the run.
                QVERIFY(last);
                QCOMPARE(*one.end, result.end);
                QCOMPARE(bytes(one.message), bytes(result.message));
            }
            jumps += one.jumped ? 1 : 0;
        }
    }

    void jumpLimitRestartsWithEachRun() {
        // A countdown from 201 takes 200 jumps: two runs together would pass the limit.
        MachineState state;
        // 201 is 11001001. The loop takes 201 passes and JUMPPOS jumps after each but the last, so
        // one run stays under the limit of 257, while two with a shared count would come to 400.
        loadProgram(state, {ins(LOAD, "0101"), ins(SUB, "0110"), ins(STORE, "0101"),
                            ins(JUMPPOS, "0000"), ins(STOP, "0000"), "11001001", "00000001", zero});
        for (int runNumber = 1; runNumber <= 2; ++runNumber) {
            // The run before has counted cell 5 down to 0. Without the new start value, the second
            // run would take no jump and show nothing about the limit.
            state.setCell(5, "11001001");
            Recorder recorder(state, false);
            const kestrix::RunResult result = kestrix::run(state, recorder);
            QVERIFY2(result.end != RunEnd::crash, qPrintable(QString::number(runNumber)));
            // A PC of 5 shows that the run got to the STOP in cell 4 and did not end earlier.
            QCOMPARE(bytes(state.reg(Register::pc)), QByteArray("00000101"));
        }
    }
};

// Supplies a main without any application object, since these tests need no event loop. The moc
// file is included below because the class with Q_OBJECT is declared in this source file.
QTEST_APPLESS_MAIN(TestCycle)
#include "test_cycle.moc"
