#include "cycle.h"

#include "instructions.h"

#include <algorithm>
#include <array>

namespace kestrix {

namespace {

// A short text held in place, so that decoding and addressing need no heap.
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

// The operation code is compared as a whole text; anything else is no instruction.
Operation decode(std::string_view op) {
    const Instruction* instruction = findInstruction(op);
    return instruction != nullptr ? instruction->operation : Operation::none;
}

class Cycle {
public:
    Cycle(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer)
        : s_(state), frontEnd_(frontEnd), observer_(observer) {}

    void run() {
        stop_ = false;
        counter_ = 0;
        s_.setReg(Register::cu, bintostr8(0));
        s_.setReg(Register::pc, s_.reg(Register::cu));
        jumpcount_ = 0;
        do {
            if (!instruction()) {
                return;
            }
        } while (!stop_ && counter_ != 8);
        if (observer_ != nullptr) {
            observer_->runEnded(stop_ ? RunEnd::stop : RunEnd::endOfStore, {}, jumpcount_);
        }
    }

private:
    // One instruction cycle. False when the processor crashed and the run must end.
    bool instruction() {
        advance_ = true;
        begun_ = false;
        s_.setReg(Register::mar, s_.reg(Register::pc));
        if (!readMemory()) {
            return crash(outOfRangeMessage);
        }
        begun_ = true;
        cell_ = counter_;
        storedCell_ = -1;
        s_.setReg(Register::cir, s_.reg(Register::mrb));
        // Decoded from CIR, which keeps the instruction while MRB takes the operand; the views
        // stay valid because nothing writes CIR until the next instruction.
        const std::string_view op = operationCode(s_.reg(Register::cir));
        const std::string_view address = addressPart(s_.reg(Register::cir));
        if (frontEnd_.stepmode()) {
            ShortText<32> message("Step ", {});
            message.append(counter_);
            message.append(": ");
            message.append(op);
            message.append(".");
            message.append(address);
            frontEnd_.showstep(message.view());
        }
        s_.setReg(Register::cu, ShortText<8>(addressPrefix, op).view());
        if (!execute(op, address)) {
            return false;
        }
        if (advance_) {
            ++counter_;
            s_.setReg(Register::pc, bintostr8(counter_));
        }
        if (observer_ != nullptr) {
            observer_->instructionEnded(cell_, storedCell_, !advance_);
        }
        return true;
    }

    bool execute(std::string_view op, std::string_view address) {
        const Operation operation = decode(op);
        switch (operation) {
        case Operation::load:
            if (!readOperand(address)) {
                return crash(outOfRangeMessage);
            }
            s_.setReg(Register::accu1, s_.reg(Register::mrb));
            return true;
        case Operation::add:
        case Operation::sub:
        case Operation::mul:
        case Operation::div:
            if (!readOperand(address)) {
                return crash(outOfRangeMessage);
            }
            s_.setReg(Register::accu2, s_.reg(Register::mrb));
            arithmetic(operation);
            return true;
        case Operation::store:
            s_.setReg(Register::mwb, s_.reg(Register::accu1));
            s_.setReg(Register::mar, ShortText<8>(addressPrefix, address).view());
            storedCell_ = storeTarget(address);
            if (!store(s_, s_.reg(Register::accu1), address)) {
                return crash(outOfRangeMessage);
            }
            return true;
        case Operation::jump:
            return jump(address);
        case Operation::jumpzero:
        case Operation::jumppos:
        case Operation::jumpfull: {
            const int v = str8tobin(s_.reg(Register::accu1));
            const bool taken = operation == Operation::jumpzero  ? v == 0
                               : operation == Operation::jumppos ? v > 0
                                                                 : v == 255;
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

    void arithmetic(Operation operation) {
        const int x = str8tobin(s_.reg(Register::accu1));
        const int y = str8tobin(s_.reg(Register::accu2));
        int result = 0;
        if (operation == Operation::add) {
            result = x + y;
        } else if (operation == Operation::sub) {
            result = x - y;
        } else if (operation == Operation::mul) {
            result = x * y;
        } else {
            if (y == 0) {
                if (observer_ != nullptr) {
                    observer_->instructionEnded(cell_, -1, false);
                    observer_->runEnded(RunEnd::divisionError, divisionByZeroMessage, jumpcount_);
                }
                throw DivisionError();
            }
            result = x / y;
        }
        s_.setReg(Register::accu1, bintostr8(result));
    }

    // MRB takes the cell that MAR names; false when MAR names none.
    bool readMemory() {
        const std::optional<std::string_view> text = fetch(s_);
        if (!text) {
            return false;
        }
        s_.setReg(Register::mrb, *text);
        return true;
    }

    bool readOperand(std::string_view address) {
        s_.setReg(Register::mar, ShortText<8>(addressPrefix, address).view());
        return readMemory();
    }

    bool jump(std::string_view address) {
        if (jumpcount_ > 256) {
            return crash(infiniteIterationMessage);
        }
        const ShortText<8> target(addressPrefix, address);
        s_.setReg(Register::pc, target.view());
        s_.setReg(Register::mar, target.view());
        counter_ = str4tobin(address);
        ++jumpcount_;
        advance_ = false;
        return true;
    }

    // The cell a STORE to this address writes into, -1 for none; only a recorder asks.
    int storeTarget(std::string_view address) const {
        if (observer_ == nullptr) {
            return -1;
        }
        static constexpr std::array<std::string_view, cellCount> addresses{
            "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111"};
        for (int i = 0; i < cellCount; ++i) {
            if (address == addresses[static_cast<std::size_t>(i)]) {
                return i;
            }
        }
        return -1;
    }

    bool crash(std::string_view message) {
        // The trace is complete before the crash routine shows its message.
        if (observer_ != nullptr) {
            if (begun_) {
                observer_->instructionEnded(cell_, -1, false);
            }
            observer_->runEnded(RunEnd::crash, message, jumpcount_);
        }
        frontEnd_.crash(message);
        return false;
    }

    MachineState& s_;
    CycleFrontEnd& frontEnd_;
    CycleObserver* observer_;
    bool begun_ = false;  // the current instruction's fetch succeeded
    int cell_ = 0;        // the cell the current instruction came from
    int storedCell_ = -1; // the cell the current STORE wrote into
    bool stop_ = false;
    bool advance_ = true;
    int counter_ = 0; // number of the cell whose instruction is executing
    int jumpcount_ = 0;
};

} // namespace

void run(MachineState& state, CycleFrontEnd& frontEnd, CycleObserver* observer) {
    Cycle(state, frontEnd, observer).run();
}

} // namespace kestrix
