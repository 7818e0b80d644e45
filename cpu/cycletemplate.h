#pragma once

// The one instruction cycle, as a template on whether it may run with a rule changed. It is
// compiled twice, plain in cycle.cpp (every normal run) and varied in cyclechange.cpp (the
// practice's wrong rules), so that each copy is optimised on its own: the plain one is the cycle
// as it always was, its inlining not shared with the other.
#include "cycle.h"
#include "instructions.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrix {

// Internal to each file that compiles it, as the cycle always was: each copy is inlined into
// its own runs.
namespace {

// A short text held in place, so that odd instruction texts and step messages need no heap.
template <std::size_t Capacity> class ShortText {
public:
    ShortText() = default;
    ShortText(std::string_view prefix, std::string_view rest) {
        append(prefix);
        append(rest);
    }

    void append(std::string_view text) {
        const std::size_t n = std::min(text.size(), Capacity - size_);
        std::copy_n(text.data(), n, chars_.data() + size_);
        size_ += n;
    }
    void append(int number) {
        std::array<char, 12> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0 && count < digits.size());
        while (count > 0 && size_ < Capacity) {
            chars_[size_++] = digits[--count];
        }
    }
    std::string_view view() const { return {chars_.data(), size_}; }

private:
    std::array<char, Capacity> chars_{};
    std::size_t size_ = 0;
};

constexpr std::string_view addressPrefix = "0000";

// The operations by the value of their code, read straight from the one table of instructions.
constexpr std::array<Operation, 16> operations = [] {
    std::array<Operation, 16> byValue{};
    for (std::size_t value = 0; value < byValue.size(); ++value) {
        const Instruction* instruction = instructionsByValue[value];
        byValue[value] = instruction != nullptr ? instruction->operation : Operation::none;
    }
    return byValue;
}();

// An instruction's operation code or address part: up to four characters of CIR's text.
struct Part {
    std::string_view text;
    int bits = -1; // its value when it is four characters '0' or '1', else -1
};

int fourBits(std::string_view text) {
    if (text.size() != 4) {
        return -1;
    }
    int bits = 0;
    for (const char c : text) {
        if (c != '0' && c != '1') {
            return -1;
        }
        bits = bits * 2 + (c - '0');
    }
    return bits;
}

// Characters from+1 to from+4 of an instruction text, fewer where the text is shorter.
Part part(std::string_view text, std::size_t from) {
    const std::string_view chars = from < text.size() ? text.substr(from, 4) : std::string_view();
    return {chars, fourBits(chars)};
}

struct Decoded {
    Part op;
    Part address;
};

// An instruction in normal form: its two halves. Apart from the rare odd texts, so that the
// compiler takes this into the cycle itself (WebAssembly pays dearly for the call and the returned
// parts otherwise).
Decoded decodeNormal(std::uint8_t value) {
    const char* text = &detail::normalTexts[value * wordLength];
    return {{{text, 4}, value >> 4}, {{text + 4, 4}, value & 15}};
}

// Any other instruction text, part by part.
Decoded decodeOther(std::string_view text) {
    return {part(text, 0), part(text, 4)};
}

// The front end of a run straight through: no step mode to ask about, no message to show.
struct StraightThrough {
    static constexpr bool stepmode() { return false; }
    static void showstep(std::string_view) {}
};

// The operation code is compared as a whole text, and every code is four '0'/'1' characters:
// any other text is no instruction.
Operation operationOf(const Part& op) {
    return op.bits >= 0 ? operations[static_cast<std::size_t>(op.bits)] : Operation::none;
}

// "0000" followed by the part: MAR's and PC's form of an address, CU's form of an operation code.
void setPrefixed(Word& word, const Part& part) {
    if (part.bits >= 0) {
        word.setNormal(static_cast<std::uint8_t>(part.bits));
    } else {
        word.assign(ShortText<8>(addressPrefix, part.text).view());
    }
}

// The cell that store names by this address part, -1 for none: "0000" to "0111" exactly.
int storedCellOf(const Part& address) {
    return address.bits >= 0 && address.bits < cellCount ? address.bits : -1;
}

// The one instruction cycle. Varied: it may run with one rule changed (CycleChange); the plain
// cycle, that of every normal run, is compiled without a look at any change. FrontEnd: one asked
// at every instruction (CycleFrontEnd), or a run straight through (StraightThrough), which then
// asks nothing at all.
template <bool Varied, class FrontEnd = CycleFrontEnd> class Cycle {
public:
    Cycle(MachineState& state, FrontEnd& frontEnd, CycleObserver* observer,
          CycleChange change = CycleChange::none)
        : s_(state), frontEnd_(frontEnd), observer_(observer), change_(change) {}

    RunResult run() {
        stop_ = false;
        counter_ = 0;
        reg(Register::cu).setNumber(0);
        reg(Register::pc).assign(reg(Register::cu));
        jumpcount_ = 0;
        instructions_ = 0;
        do {
            if (!instruction()) {
                return outcome();
            }
        } while (!stop_ && counter_ != 8);
        end_ = stop_ ? RunEnd::stop : RunEnd::endOfStore;
        return outcome();
    }

    // The instruction PC names, alone, after jumpsBefore jumps.
    InstructionResult one(int jumpsBefore) {
        jumpcount_ = jumpsBefore;
        const int pc = fetchedCellOf(reg(Register::pc));
        counter_ = pc >= 0 ? pc : 0; // a PC that names no cell crashes the fetch
        InstructionResult result;
        if (!instruction()) {
            result.end = end_;
            result.message = message_;
            return result;
        }
        if (stop_) {
            result.end = RunEnd::stop;
        }
        result.storedCell = storedCell_;
        result.jumped = !advance_;
        return result;
    }

private:
    Word& reg(Register r) { return s_.word(r); }

    static int fetchedCellOf(const Word& address) {
        return address.isNormal() && address.value() < cellCount ? address.value() : -1;
    }

    // Whether this run changes that rule: never in the plain cycle.
    bool changed(CycleChange change) const {
        if constexpr (Varied) {
            return change_ == change;
        } else {
            return false;
        }
    }

    RunResult outcome() const { return {end_, message_, instructions_, jumpcount_}; }

    // One instruction cycle. False when the processor crashed or divided by zero: the run ends.
    bool instruction() {
        advance_ = true;
        begun_ = false;
        reg(Register::mar).assign(reg(Register::pc));
        if (!readMemory()) {
            return crash(outOfRangeMessage);
        }
        begun_ = true;
        ++instructions_;
        cell_ = counter_;
        storedCell_ = -1;
        reg(Register::cir).assign(reg(Register::mrb));
        // Decoded from CIR, which keeps the instruction while MRB takes the operand: the views are
        // CIR's text, which nothing writes until the next instruction.
        const Word& cir = reg(Register::cir);
        const Decoded instruction = cir.isNormal()
                                        ? decodeNormal(static_cast<std::uint8_t>(cir.value()))
                                        : decodeOther(cir.text());
        if (frontEnd_.stepmode()) {
            ShortText<32> message("Step ", {});
            message.append(counter_);
            message.append(": ");
            message.append(instruction.op.text);
            message.append(".");
            message.append(instruction.address.text);
            frontEnd_.showstep(message.view());
        }
        setPrefixed(reg(Register::cu), instruction.op);
        if (!execute(operationOf(instruction.op), instruction.address)) {
            return false;
        }
        if (advance_) {
            ++counter_;
            // The instruction came from cell counter_, so this is at most 8: no saturation.
            reg(Register::pc).setNormal(static_cast<std::uint8_t>(counter_));
        }
        if (observer_ != nullptr) {
            observer_->instructionEnded(cell_, storedCell_, !advance_);
        }
        return true;
    }

    bool execute(Operation operation, const Part& address) {
        switch (operation) {
        case Operation::load:
            if (changed(CycleChange::loadImmediate)) {
                setPrefixed(reg(Register::accu1), address);
                return true;
            }
            if (!readOperand(address)) {
                return crash(outOfRangeMessage);
            }
            reg(Register::accu1).assign(reg(Register::mrb));
            return true;
        case Operation::add:
        case Operation::sub:
        case Operation::mul:
        case Operation::div:
            if (!readOperand(address)) {
                return crash(outOfRangeMessage);
            }
            reg(Register::accu2).assign(reg(Register::mrb));
            return arithmetic(operation, address);
        case Operation::store:
            if (changed(CycleChange::storeCopiesBack)) {
                if (!readOperand(address)) {
                    return crash(outOfRangeMessage);
                }
                reg(Register::accu1).assign(reg(Register::mrb));
                return true;
            }
            reg(Register::mwb).assign(reg(Register::accu1));
            setPrefixed(reg(Register::mar), address);
            storedCell_ = storedCellOf(address);
            if (storedCell_ < 0) {
                return crash(outOfRangeMessage);
            }
            s_.setCell(storedCell_, reg(Register::accu1));
            return true;
        case Operation::jump:
            return jump(address);
        case Operation::jumpzero:
        case Operation::jumppos:
        case Operation::jumpfull: {
            const int v = reg(Register::accu1).value();
            const bool taken = operation == Operation::jumpzero ? v == 0
                               : operation == Operation::jumppos
                                   ? v > 0 || (changed(CycleChange::jumpposAtZero) && v == 0)
                                   : v == 255;
            if (!taken && changed(CycleChange::pcStays)) {
                // PC staying on the jump is a jump to its own cell, and counts as one.
                return jump(Part{{}, counter_});
            }
            return taken ? jump(address) : true;
        }
        case Operation::stop:
            stop_ = true;
            return true;
        case Operation::none:
            return true;
        }
        return true;
    }

    // False when DIV meets a divisor of 0, before ACCU1 is written.
    bool arithmetic(Operation operation, const Part& address) {
        const int x = reg(Register::accu1).value();
        const int y = reg(Register::accu2).value();
        int result = 0;
        if (operation == Operation::add) {
            result = x + y;
            if (changed(CycleChange::addStores)) {
                // readOperand has checked the address: it names a cell.
                reg(Register::mwb).setNumber(result);
                storedCell_ = storedCellOf(address);
                s_.setCell(storedCell_, reg(Register::mwb));
                return true;
            }
        } else if (operation == Operation::sub) {
            result = x - y;
            if (changed(CycleChange::subWraps)) {
                result &= 255;
            }
        } else if (operation == Operation::mul) {
            result = x * y;
            if (changed(CycleChange::mulWraps)) {
                result &= 255;
            }
        } else {
            if (y == 0) {
                return fail(RunEnd::divisionError, divisionByZeroMessage);
            }
            result = x / y;
        }
        reg(Register::accu1).setNumber(result);
        return true;
    }

    // MRB takes the cell that MAR names (fetch); false when MAR names none.
    bool readMemory() {
        const int index = fetchedCell(s_);
        if (index < 0) {
            return false;
        }
        reg(Register::mrb).assign(s_.cellWord(index));
        return true;
    }

    bool readOperand(const Part& address) {
        setPrefixed(reg(Register::mar), address);
        return readMemory();
    }

    bool jump(const Part& address) {
        if (jumpcount_ > 256) {
            return crash(infiniteIterationMessage);
        }
        counter_ = address.bits >= 0 ? address.bits : str4tobin(address.text);
        if (changed(CycleChange::jumpAfterAddress)) {
            ++counter_; // at most 16
            reg(Register::pc).setNormal(static_cast<std::uint8_t>(counter_));
        } else {
            setPrefixed(reg(Register::pc), address);
        }
        reg(Register::mar).assign(reg(Register::pc));
        ++jumpcount_;
        advance_ = false;
        return true;
    }

    bool crash(std::string_view message) { return fail(RunEnd::crash, message); }

    // Ends the run; the instruction begun has its row, with the machine as the run leaves it.
    bool fail(RunEnd end, std::string_view message) {
        end_ = end;
        message_ = message;
        if (observer_ != nullptr && begun_) {
            observer_->instructionEnded(cell_, -1, false);
        }
        return false;
    }

    MachineState& s_;
    FrontEnd& frontEnd_;
    CycleObserver* observer_;
    [[maybe_unused]] CycleChange change_;
    bool begun_ = false;  // the current instruction's fetch succeeded
    int cell_ = 0;        // the cell the current instruction came from
    int storedCell_ = -1; // the cell the current STORE wrote into
    bool stop_ = false;
    bool advance_ = true;
    int counter_ = 0; // number of the cell whose instruction is executing
    int jumpcount_ = 0;
    int instructions_ = 0; // begun: their fetch succeeded
    RunEnd end_ = RunEnd::stop;
    std::string_view message_;
};

} // namespace

} // namespace kestrix
