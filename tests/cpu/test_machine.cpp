// The machine's word texts: conversions, fetch, store and the cell write with its notification.
#include "cpu/machine.h"

#include <QTest>
#include <cstdint>
#include <limits>
#include <string>

using kestrix::MachineState;
using kestrix::Register;

namespace {

std::string text(const QByteArray& bytes) {
    return bytes.toStdString();
}
// Copies the viewed characters with their length, so the result stays valid after the cell is
// overwritten and keeps short, long or empty texts exact.
QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Keeps the index of every cell-change notification, in order, while it lives.
class CellWatch {
public:
    // The callback captures this and appends to cells, so the watch must stay at one address for
    // as long as the subscription lives.
    explicit CellWatch(MachineState& state)
        : subscription_(state.onCellChanged([this](int cell) { cells.push_back(cell); })) {}
    // A copy would own no callback that points to itself. Deleting the copy operations also keeps
    // the compiler from adding moves, which would leave the callback with the old address.
    CellWatch(const CellWatch&) = delete;
    CellWatch& operator=(const CellWatch&) = delete;

    QList<int> cells;

private:
    // Declared after cells and therefore destroyed first: the listener is gone before the list it
    // writes to.
    MachineState::Subscription subscription_;
};

// Cell i holds "cell i" so that a read shows which cell it came from.
void labelCells(MachineState& state) {
    for (int i = 0; i < kestrix::cellCount; ++i) {
        state.setCell(i, "cell " + std::to_string(i));
    }
}

// A snapshot of the whole store lets a test compare all cells at once, so a write that lands in a
// wrong cell or touches a second one shows up too.
QByteArrayList cellTexts(const MachineState& state) {
    QByteArrayList texts;
    for (int i = 0; i < kestrix::cellCount; ++i) {
        texts << bytes(state.cell(i));
    }
    return texts;
}

} // namespace

class TestMachine : public QObject {
    Q_OBJECT

private slots:
    // A fresh register or cell holds eight "0" characters, not an empty text. Other tests lean on
    // this, such as the silent write of "00000000" to an untouched cell.
    void startsWithZeroWords() {
        MachineState state;
        for (const Register r : {Register::mar, Register::pc, Register::cir, Register::cu,
                                 Register::mwb, Register::mrb, Register::accu1, Register::accu2}) {
            QCOMPARE(bytes(state.reg(r)), QByteArray("00000000"));
        }
        for (int i = 0; i < kestrix::cellCount; ++i) {
            QCOMPARE(bytes(state.cell(i)), QByteArray("00000000"));
        }
    }

    // The rows fix a clamp to 0..255 followed by eight binary digits with the highest bit first.
    // So 170 = 128 + 32 + 8 + 2 gives 10101010, 256 stays at 11111111 instead of wrapping to zero,
    // and a negative number gives 00000000.
    void bintostr8_data() {
        QTest::addColumn<std::int32_t>("number");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("0") << 0 << QByteArray("00000000");
        QTest::newRow("1 sets only the last character") << 1 << QByteArray("00000001");
        QTest::newRow("5") << 5 << QByteArray("00000101");
        QTest::newRow("7") << 7 << QByteArray("00000111");
        QTest::newRow("128 sets only the first character") << 128 << QByteArray("10000000");
        QTest::newRow("170") << 170 << QByteArray("10101010");
        QTest::newRow("254") << 254 << QByteArray("11111110");
        QTest::newRow("255") << 255 << QByteArray("11111111");
        QTest::newRow("256 saturates, does not wrap") << 256 << QByteArray("11111111");
        QTest::newRow("1000 saturates") << 1000 << QByteArray("11111111");
        QTest::newRow("largest int saturates")
            << std::numeric_limits<std::int32_t>::max() << QByteArray("11111111");
        QTest::newRow("-1 gives zero, not two's complement") << -1 << QByteArray("00000000");
        QTest::newRow("-200 gives zero") << -200 << QByteArray("00000000");
        QTest::newRow("smallest int gives zero")
            << std::numeric_limits<std::int32_t>::min() << QByteArray("00000000");
    }
    void bintostr8() {
        QFETCH(std::int32_t, number);
        QFETCH(QByteArray, expected);
        QCOMPARE(bytes(kestrix::bintostr8(number)), expected);
    }

    // Each position has a fixed weight, 128 for the first character down to 1 for the eighth, and
    // only a "1" adds its weight. A short text therefore acts as if filled with zeros on the
    // right: "0011" is 32 + 16 = 48, not 3. The letter at the end of "1000010l" adds nothing,
    // which leaves 128 + 4 = 132.
    void str8tobin_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("expected");
        QTest::newRow("00000101") << QByteArray("00000101") << 5;
        QTest::newRow("00000111") << QByteArray("00000111") << 7;
        QTest::newRow("11111111") << QByteArray("11111111") << 255;
        QTest::newRow("empty text is 0") << QByteArray("") << 0;
        QTest::newRow("\"1\" is read from the left: 128") << QByteArray("1") << 128;
        QTest::newRow("four characters fill the high bits") << QByteArray("0011") << 48;
        QTest::newRow("characters after the eighth are ignored") << QByteArray("000001011111") << 5;
        QTest::newRow("a letter counts 0") << QByteArray("1000010l") << 132;
        QTest::newRow("a space counts 0") << QByteArray(" 1111111") << 127;
        QTest::newRow("a digit other than 1 counts 0") << QByteArray("20000001") << 1;
    }
    void str8tobin() {
        QFETCH(QByteArray, word);
        QFETCH(int, expected);
        QCOMPARE(kestrix::str8tobin(text(word)), expected);
    }

    // The same reading from the left with the weights 8, 4, 2 and 1: "1x11" is 8 + 2 + 1 = 11, and
    // "01011111" stops after 0101, which is 5.
    void str4tobin_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("expected");
        QTest::newRow("0101") << QByteArray("0101") << 5;
        QTest::newRow("0111") << QByteArray("0111") << 7;
        QTest::newRow("1111") << QByteArray("1111") << 15;
        QTest::newRow("\"1\" is read from the left: 8") << QByteArray("1") << 8;
        QTest::newRow("empty text is 0") << QByteArray("") << 0;
        QTest::newRow("characters after the fourth are ignored") << QByteArray("01011111") << 5;
        QTest::newRow("a letter counts 0") << QByteArray("1x11") << 11;
    }
    void str4tobin() {
        QFETCH(QByteArray, address);
        QFETCH(int, expected);
        QCOMPARE(kestrix::str4tobin(text(address)), expected);
    }

    void fetchReadsTheCellMarNames_data() {
        QTest::addColumn<QByteArray>("mar");
        QTest::addColumn<int>("cell");
        QTest::newRow("00000000") << QByteArray("00000000") << 0;
        QTest::newRow("00000011") << QByteArray("00000011") << 3;
        QTest::newRow("00000111") << QByteArray("00000111") << 7;
    }
    void fetchReadsTheCellMarNames() {
        QFETCH(QByteArray, mar);
        QFETCH(int, cell);
        MachineState state;
        labelCells(state);
        state.setReg(Register::mar, text(mar));
        const std::optional<std::string_view> fetched = kestrix::fetch(state);
        // Must come before the dereference below, which is undefined for an empty optional; on
        // failure QVERIFY leaves the test function.
        QVERIFY(fetched.has_value());
        QCOMPARE(bytes(*fetched), bytes("cell " + std::to_string(cell)));
    }

    // The address has to match as a text, because the lenient number conversion would let several
    // of these rows through. By str8tobin "0000011" is 6, "0000 011" is 3 and "000000011" is 1,
    // all of them existing cells, yet fetch gives no value. "10000011" shows that the high bits
    // are not masked off to reach cell 3.
    void fetchFailsOutsideTheStore_data() {
        QTest::addColumn<QByteArray>("mar");
        QTest::newRow("address 8") << QByteArray("00001000");
        QTest::newRow("address 15") << QByteArray("00001111");
        QTest::newRow("seven characters") << QByteArray("0000011");
        QTest::newRow("nine characters") << QByteArray("000000011");
        QTest::newRow("four-character form") << QByteArray("0011");
        QTest::newRow("with a space") << QByteArray("0000 011");
        QTest::newRow("trailing space") << QByteArray("00000011 ");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("a high bit set") << QByteArray("10000011");
    }
    void fetchFailsOutsideTheStore() {
        QFETCH(QByteArray, mar);
        MachineState state;
        labelCells(state);
        state.setReg(Register::mar, text(mar));
        QVERIFY(!kestrix::fetch(state).has_value());
    }

    void storeWritesTheAddressedCell_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("cell");
        QTest::newRow("0000") << QByteArray("0000") << 0;
        QTest::newRow("0110") << QByteArray("0110") << 6;
        QTest::newRow("0111") << QByteArray("0111") << 7;
    }
    void storeWritesTheAddressedCell() {
        QFETCH(QByteArray, address);
        QFETCH(int, cell);
        MachineState state;
        labelCells(state);
        // store takes its address from the argument, never from MAR.
        state.setReg(Register::mar, "00000001");
        // Taken after labelling and before the store, then changed in one place: the seven other
        // cells must keep their labels.
        QByteArrayList expected = cellTexts(state);
        expected[cell] = "stored";
        // Created only now, so that the writes of labelCells are not in the list and a single
        // entry for the stored cell remains.
        CellWatch watch(state);
        QVERIFY(kestrix::store(state, "stored", text(address)));
        QCOMPARE(cellTexts(state), expected);
        QCOMPARE(watch.cells, QList<int>{cell});
    }

    // As with fetch, the form counts and not just the value: "01100" starts with 0110 and "0 10"
    // reads as 2, both within the store, but neither is exactly four binary digits. The
    // eight-character form that fetch requires is refused here.
    void storeFailsOutsideTheStore_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("address 8") << QByteArray("1000");
        QTest::newRow("address 15") << QByteArray("1111");
        QTest::newRow("three characters") << QByteArray("110");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("eight-character form") << QByteArray("00000110");
        QTest::newRow("five characters") << QByteArray("01100");
        QTest::newRow("with a space") << QByteArray("0 10");
    }
    // A refused store has no side effect: it returns false, leaves the cells as they were and
    // sends no notification.
    void storeFailsOutsideTheStore() {
        QFETCH(QByteArray, address);
        MachineState state;
        labelCells(state);
        const QByteArrayList before = cellTexts(state);
        CellWatch watch(state);
        QVERIFY(!kestrix::store(state, "stored", text(address)));
        QCOMPARE(cellTexts(state), before);
        QVERIFY(watch.cells.isEmpty());
    }

    // A write notifies when the new text differs from the old one in any character, in length or
    // in case. Numbers play no part in the comparison.
    void cellWriteNotifiesOnlyRealChanges_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("notifies");
        QTest::newRow("another word")
            << 0 << QByteArray("00000000") << QByteArray("00000001") << true;
        QTest::newRow("the same word")
            << 7 << QByteArray("00000000") << QByteArray("00000000") << false;
        QTest::newRow("a longer text with the same start")
            << 2 << QByteArray("00000000") << QByteArray("000000001") << true;
        QTest::newRow("a shorter text")
            << 3 << QByteArray("00000000") << QByteArray("0000000") << true;
        QTest::newRow("the empty text") << 4 << QByteArray("00000000") << QByteArray("") << true;
        QTest::newRow("empty onto empty") << 5 << QByteArray("") << QByteArray("") << false;
        QTest::newRow("same letters in another case")
            << 6 << QByteArray("abc") << QByteArray("ABC") << true;
        QTest::newRow("the same twelve characters")
            << 1 << QByteArray("000001011111") << QByteArray("000001011111") << false;
        // A word and an odd text of eight characters can read as the same number: still others.
        QTest::newRow("an odd text of the same value onto a word")
            << 2 << QByteArray("00000000") << QByteArray("0000000x") << true;
        QTest::newRow("a word onto an odd text of the same value")
            << 3 << QByteArray("0000000x") << QByteArray("00000000") << true;
        QTest::newRow("the same odd eight characters")
            << 4 << QByteArray("2000000a") << QByteArray("2000000a") << false;
        // Both texts read as 0, since neither a letter nor a digit other than 1 counts, so
        // comparing numbers would miss this change.
        QTest::newRow("another odd text of the same value")
            << 5 << QByteArray("2000000a") << QByteArray("3000000b") << true;
    }
    void cellWriteNotifiesOnlyRealChanges() {
        QFETCH(int, cell);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, written);
        QFETCH(bool, notifies);
        MachineState state;
        // Written before any listener exists, so only the second write below can be recorded.
        state.setCell(cell, text(before));
        QByteArrayList seenByListener;
        // The subscription has to be kept in a variable, because the listener ends with it. It
        // reads the cell during the notification, which CellWatch does not do, and so records the
        // text a listener can see at that moment.
        const auto subscription =
            state.onCellChanged([&](int changed) { seenByListener << bytes(state.cell(changed)); });
        CellWatch watch(state);

        state.setCell(cell, text(written));

        // Checked for silent writes as well: whether or not a notification is sent, the cell must
        // read back exactly what was written.
        QCOMPARE(bytes(state.cell(cell)), written);
        QCOMPARE(watch.cells, notifies ? QList<int>{cell} : QList<int>{});
        // The listener runs inside the write, after the text has been replaced.
        QCOMPARE(seenByListener, notifies ? QByteArrayList{written} : QByteArrayList{});
    }

    // The three writes use three different texts, because an equal text would not notify and would
    // hide whether the listener is still there. "1" and "2" are heard, the second through the
    // moved subscription; "3" comes after its end, which makes 2 calls.
    void endedSubscriptionIsNotNotified() {
        MachineState state;
        int calls = 0;
        auto subscription = state.onCellChanged([&](int) { ++calls; });
        state.setCell(0, "1");
        {
            // Moving the subscription keeps the listener; destroying the new owner ends it.
            const MachineState::Subscription moved = std::move(subscription);
            state.setCell(0, "2");
        }
        state.setCell(0, "3");
        QCOMPARE(calls, 2);
    }
};

QTEST_APPLESS_MAIN(TestMachine)
#include "test_machine.moc"
