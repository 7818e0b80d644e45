// What a word means: the tooltip text of a cell or register, read as a number, as an instruction
// and, for a cell, as the cell check will leave it. No widgets: the text alone.
#include "cpu/wordtip.h"

#include <QTest>

using kestrix::WordField;

// Lets QTest::addColumn and QFETCH carry the enumeration as a test data type. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(WordField)

namespace {

// The reference's meaning of each instruction, spelt out again on purpose: the tooltip must
// read as the reference window does.
const char* const loadMeaning = "Load ACCU1 with contents of MS location with address ";
// Shared by ADD, SUB, MUL and DIV, whose operand goes to ACCU2; LOAD alone fills ACCU1.
const char* const loadLine = "Load ACCU2 with contents of MS location with address ";

// Latin-1 turns each byte into exactly one character, so a byte such as 0xE9 can be compared
// without being merged or replaced as it would be in UTF-8.
QString tip(const QByteArray& text, WordField field) {
    const std::string out =
        kestrix::wordTip(std::string_view(text.constData(), text.size()), field);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

class TestWordTip : public QObject {
    Q_OBJECT

private slots:
    void tips_data();
    void tips();
};

// The expected text is built in a fixed order: the number, or the reasons why the text is no
// normal word; the instruction with its target; its meaning; and last the result of the cell
// check. The last part is there only for a cell whose text is not normal, and the instruction
// parts are missing for a number field.
void TestWordTip::tips_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<WordField>("field");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const char* text, WordField field, const QString& tip) {
        QTest::newRow(name) << QByteArray(text) << field << tip;
    };
    // Takes a QByteArray where row takes a C string, so a text built at run time, such as 300
    // ones, can be passed as well as a literal.
    const auto cell = [](const char* name, const QByteArray& text, const QString& tip) {
        QTest::newRow(name) << text << WordField::cell << tip;
    };
    const QString l = QString::fromLatin1(loadLine);

    // Every operation code, in a cell.
    cell("LOAD", "00000110",
         "00000110 = 6\n0000 0110: LOAD from cell 0110 (6)\n" + QString::fromLatin1(loadMeaning) +
             "0110.");
    // The first four characters choose the operation and the last four the address: 0001 is ADD
    // and 0111 is cell 7, while the whole word is 16 + 4 + 2 + 1 = 23.
    cell("ADD", "00010111",
         "00010111 = 23\n0001 0111: ADD from cell 0111 (7)\n" + l +
             "0111, and add it to contents of ACCU1.");
    cell("STORE", "00100101",
         "00100101 = 37\n0010 0101: STORE into cell 0101 (5)\n"
         "Store contents of ACCU1 in MS location with address 0101.");
    cell("SUB", "00110110",
         "00110110 = 54\n0011 0110: SUB from cell 0110 (6)\n" + l +
             "0110, and subtract it from contents of ACCU1.");
    cell("MUL", "01000000",
         "01000000 = 64\n0100 0000: MUL from cell 0000 (0)\n" + l +
             "0000, and multiply the contents of ACCU1 by the contents of ACCU2.");
    cell("DIV", "01010011",
         "01010011 = 83\n0101 0011: DIV from cell 0011 (3)\n" + l +
             "0011, and divide the contents of ACCU1 by the contents of ACCU2.");
    cell("JUMP", "10010000",
         "10010000 = 144\n1001 0000: JUMP to cell 0000 (0)\n"
         "Jump unconditionally to MS location with address 0000, and continue processing from "
         "there.");
    cell("JUMPZERO", "10100100",
         "10100100 = 164\n1010 0100: JUMPZERO to cell 0100 (4)\n"
         "Jump to MS location with address 0100 if contents of ACCU1 equal 0.");
    cell("JUMPPOS", "10110000",
         "10110000 = 176\n1011 0000: JUMPPOS to cell 0000 (0)\n"
         "Jump to MS location with address 0000 if contents of ACCU1 are greater than 0.");
    cell("JUMPFULL", "11000111",
         "11000111 = 199\n1100 0111: JUMPFULL to cell 0111 (7)\n"
         "Jump to MS location with address 0111 if contents of ACCU1 equal 255.");
    // The address part 1010 would be 10, beyond the last cell, but STOP uses no address, so
    // neither a target nor a crash warning appears.
    cell("STOP ignores its address part", "11111010",
         "11111010 = 250\n1111 1010: STOP\n"
         "Stop processing (end of program). Without this command the CPU will execute all "
         "commands (or data) until it reaches the end of MS, or the CPU will crash if you have "
         "looped your code.");
    // These five codes and the eleven operations tested above cover all sixteen values of four
    // bits. The address 0101 names a real cell, so only the code can be the cause of "no
    // instruction".
    for (const char* code : {"0110", "0111", "1000", "1101", "1110"}) {
        const QByteArray text = QByteArray(code) + "0101";
        // The first arg call fills %1 alone and the second fills %2 and %3 together. For 0110 the
        // text is 01100101 and its number 64 + 32 + 4 + 1 = 101.
        row(qPrintable(QStringLiteral("%1 is no instruction").arg(QLatin1String(code))), text,
            WordField::cell,
            QStringLiteral("%1 = %2\n%3 0101: no instruction")
                .arg(QLatin1String(text))
                .arg(QString::number(text.toInt(nullptr, 2)), QLatin1String(code)));
    }
    // This is the word every cell starts with, so an untouched cell is a valid LOAD and not an
    // empty or unknown instruction.
    cell("all zero is LOAD from cell 0", "00000000",
         "00000000 = 0\n0000 0000: LOAD from cell 0000 (0)\n" + QString::fromLatin1(loadMeaning) +
             "0000.");
    cell("all one is STOP", "11111111",
         "11111111 = 255\n1111 1111: STOP\n"
         "Stop processing (end of program). Without this command the CPU will execute all "
         "commands (or data) until it reaches the end of MS, or the CPU will crash if you have "
         "looped your code.");

    // Addresses 8 to 15 name no cell.
    cell("LOAD from address 8", "00001000",
         "00001000 = 8\n0000 1000: LOAD from 1000 (8): no cell has this address, so the run "
         "crashes at this instruction\n" +
             QString::fromLatin1(loadMeaning) + "1000.");
    // STORE needs its cell while it executes, so the crash belongs to this instruction. The jumps
    // below only set where the run goes on, and their trouble comes one step later.
    cell("STORE into address 15", "00101111",
         "00101111 = 47\n0010 1111: STORE into 1111 (15): no cell has this address, so the run "
         "crashes at this instruction\n"
         "Store contents of ACCU1 in MS location with address 1111.");
    cell("JUMP to address 9", "10011001",
         "10011001 = 153\n1001 1001: JUMP to 1001 (9): no cell has this address, so the run "
         "crashes at the next fetch\n"
         "Jump unconditionally to MS location with address 1001, and continue processing from "
         "there.");

    const QString jumpMeaning = "Jump unconditionally to MS location with address %1, and "
                                "continue processing from there.";
    // Address 8 is one past the last cell, the place a run reaches after cell 7. Jumping there
    // ends the run like running off the end, whereas 9 to 15 crash at the next fetch.
    cell("JUMP to address 8 ends the run", "10011000",
         "10011000 = 152\n1001 1000: JUMP to 1000 (8): no cell has this address, so the run "
         "ends at the end of the store\n" +
             jumpMeaning.arg("1000"));
    // A conditional jump keeps the same split between ending and crashing, but the warning must
    // add that it holds only when the jump is taken.
    cell("JUMPZERO to address 8 ends the run when taken", "10101000",
         "10101000 = 168\n1010 1000: JUMPZERO to 1000 (8): no cell has this address, so the run "
         "ends at the end of the store when the jump is taken\n"
         "Jump to MS location with address 1000 if contents of ACCU1 equal 0.");
    cell("JUMPPOS to address 15 crashes when taken", "10111111",
         "10111111 = 191\n1011 1111: JUMPPOS to 1111 (15): no cell has this address, so the run "
         "crashes at the next fetch when the jump is taken\n"
         "Jump to MS location with address 1111 if contents of ACCU1 are greater than 0.");
    cell("JUMPFULL to address 12 crashes when taken", "11001100",
         "11001100 = 204\n1100 1100: JUMPFULL to 1100 (12): no cell has this address, so the "
         "run crashes at the next fetch when the jump is taken\n"
         "Jump to MS location with address 1100 if contents of ACCU1 equal 255.");
    // For the arithmetic operations address 8 is no special case: there is no operand to read, so
    // the run crashes here, as it does for 10, 13 and 14 below.
    cell("ADD from address 8", "00011000",
         "00011000 = 24\n0001 1000: ADD from 1000 (8): no cell has this address, so the run "
         "crashes at this instruction\n" +
             l + "1000, and add it to contents of ACCU1.");
    cell("SUB from address 10", "00111010",
         "00111010 = 58\n0011 1010: SUB from 1010 (10): no cell has this address, so the run "
         "crashes at this instruction\n" +
             l + "1010, and subtract it from contents of ACCU1.");
    cell("MUL from address 13", "01001101",
         "01001101 = 77\n0100 1101: MUL from 1101 (13): no cell has this address, so the run "
         "crashes at this instruction\n" +
             l + "1101, and multiply the contents of ACCU1 by the contents of ACCU2.");
    cell("DIV from address 14", "01011110",
         "01011110 = 94\n0101 1110: DIV from 1110 (14): no cell has this address, so the run "
         "crashes at this instruction\n" +
             l + "1110, and divide the contents of ACCU1 by the contents of ACCU2.");

    // Texts that are no normal word: what a run reads, and what the cell check will make of them.
    cell("short text", "101",
         "\"101\" is not a normal word: it has 3 characters, not 8. A run reads it as the number "
         "160.\n101: no instruction\nThe cell check will make it 10100000 (160).");
    // Read from the left, a lone "1" has the weight 128, and the cell check fills up with zeros on
    // the right, which keeps that number. The row also fixes the singular "character".
    cell("one character", "1",
         "\"1\" is not a normal word: it has 1 character, not 8. A run reads it as the number "
         "128.\n1: no instruction\nThe cell check will make it 10000000 (128).");
    // The instruction line shows two quotes for the empty text, as otherwise nothing would stand
    // before the colon.
    cell("empty text", "",
         "\"\" is not a normal word: it is empty. A run reads it as the number 0.\n"
         "\"\": no instruction\nThe cell check will make it 00000000 (0).");
    // Four characters are enough to name an operation, unlike "101" above. The missing address
    // reads as 0 but does not become cell 0: the tooltip says "(none)" and predicts a crash.
    cell("operation code alone, an empty address part", "0000",
         "\"0000\" is not a normal word: it has 4 characters, not 8. A run reads it as the "
         "number 0.\n0000: LOAD from no cell (the text has no address part), so the run "
         "crashes at this instruction\n" +
             QString::fromLatin1(loadMeaning) +
             "(none).\nThe cell check will make it 00000000 (0).");
    // The number is 128 + 16 + 4 + 2 = 150. By value "011" would be 6, an existing cell, yet an
    // address part of three characters names none. The quotes mark it as a raw text and not as a
    // proper address.
    cell("short address part", "1001011",
         "\"1001011\" is not a normal word: it has 7 characters, not 8. A run reads it as the "
         "number 150.\n1001 011: JUMP to \"011\": an address part that names no cell, so the "
         "run crashes at the next fetch\n"
         "Jump unconditionally to MS location with address \"011\", and continue processing from "
         "there.\nThe cell check will make it 10010110 (150).");
    cell("JUMP with no address part crashes at the next fetch", "1001",
         "\"1001\" is not a normal word: it has 4 characters, not 8. A run reads it as the "
         "number 144.\n1001: JUMP to no cell (the text has no address part), so the run crashes "
         "at the next fetch\n" +
             jumpMeaning.arg("(none)") + "\nThe cell check will make it 10010000 (144).");
    // Read from the left "0000101" is 8 + 2 = 10. Adding a zero at the right end gives 00001010,
    // again 10, so the cell check changes the address part from "101" to 1010 but not the number.
    cell("LOAD with a three-character address part", "0000101",
         "\"0000101\" is not a normal word: it has 7 characters, not 8. A run reads it as the "
         "number 10.\n0000 101: LOAD from \"101\": an address part that names no cell, so the "
         "run crashes at this instruction\n" +
             QString::fromLatin1(loadMeaning) +
             "\"101\".\nThe cell check will make it 00001010 (10).");
    // The counterpart to "011": a single "1" is also no proper address, but from the left it is
    // worth 8. For a jump that value is the end of the store, so the run ends here instead of
    // crashing.
    cell("JUMP to a one-character address part worth 8 ends the run", "10011",
         "\"10011\" is not a normal word: it has 5 characters, not 8. A run reads it as the "
         "number 152.\n1001 1: JUMP to \"1\": an address part that names no cell, so the run "
         "ends at the end of the store\n" +
             jumpMeaning.arg("\"1\"") + "\nThe cell check will make it 10011000 (152).");
    // Only the quoted text is shortened. The length still says 300, the number comes from the
    // first eight ones, and the instruction line shows just these eight. Texts longer than eight
    // characters are not cut by the cell check.
    cell("a long text shows its first 256 characters and its length", QByteArray(300, '1'),
         "\"" + QString(256, '1') +
             "... (300 characters)\" is not a normal word: it has 300 characters, not 8. A run "
             "reads it as the number 255.\n1111 1111: STOP\n"
             "Stop processing (end of program). Without this command the CPU will execute all "
             "commands (or data) until it reaches the end of MS, or the CPU will crash if you "
             "have looped your code.\nThe cell check leaves it as it is.");
    // Reading and checking treat the x differently. A run counts it as 0 and gets 32 + 4 + 1 = 37,
    // while the cell check replaces the whole word by zeros and not just the one character.
    cell("non-binary text", "0010x101",
         "\"0010x101\" is not a normal word: it holds characters other than 0 and 1. A run reads "
         "it as the number 37.\n0010 x101: STORE into \"x101\": an address part that names no "
         "cell, so the run crashes at this instruction\nStore contents of ACCU1 in MS location "
         "with address \"x101\".\n"
         "The cell check will make it 00000000 (0).");
    // Both reasons appear, joined by "and". The x counts 0 in the number, 64 + 8 = 72, but the
    // operation code is compared as text: "01x0" does not pass for 0100, which is MUL.
    cell("short and non-binary", "01x01",
         "\"01x01\" is not a normal word: it has 5 characters, not 8 and holds characters other "
         "than 0 and 1. A run reads it as the number 72.\n01x0 1: no instruction\n"
         "The cell check will make it 00000000 (0).");
    // Number and instruction come from the first eight characters, 00000110, and the five after
    // them have no influence on either.
    cell("long text with a word in front", "0000011010101",
         "\"0000011010101\" is not a normal word: it has 13 characters, not 8. A run reads it as "
         "the number 6.\n0000 0110: LOAD from cell 0110 (6)\n" +
             QString::fromLatin1(loadMeaning) + "0110.\nThe cell check leaves it as it is.");
    // The letters stand after the eighth character, so they are named as a reason but change
    // neither the number 240 nor the STOP.
    cell("long text with a letter past the word", "11110000abc",
         "\"11110000abc\" is not a normal word: it has 11 characters, not 8 and holds characters "
         "other than 0 and 1. A run reads it as the number 240.\n1111 0000: STOP\n"
         "Stop processing (end of program). Without this command the CPU will execute all "
         "commands (or data) until it reaches the end of MS, or the CPU will crash if you have "
         "looped your code.\nThe cell check leaves it as it is.");
    // The literals are split after \xe9 because a hex escape takes in all hex digits that follow,
    // and 110 would become part of it.
    cell("a Latin-1 byte stays one character",
         "0000\xe9"
         "110",
         QString::fromLatin1("\"0000\xe9"
                             "110\" is not a normal word: it holds characters other "
                             "than 0 and 1. A run reads it as the number 6.\n0000 \xe9"
                             "110: "
                             "LOAD from \"\xe9"
                             "110\": an address part that names no cell, so the run "
                             "crashes at this instruction\n") +
             QString::fromLatin1(loadMeaning) +
             QString::fromLatin1("\"\xe9"
                                 "110\".") +
             "\nThe cell check will make it 00000000 (0).");

    // Registers: CIR and MRB read as instructions, the others as numbers only, and no cell check.
    row("CIR holds an instruction", "00100101", WordField::instruction,
        "00100101 = 37\n0010 0101: STORE into cell 0101 (5)\n"
        "Store contents of ACCU1 in MS location with address 0101.");
    // The same kind of short text as in a cell, 128 + 64 = 192, but without the closing sentence,
    // since the cell check does not apply to registers.
    row("MRB with a short text", "11", WordField::instruction,
        "\"11\" is not a normal word: it has 2 characters, not 8. A run reads it as the number "
        "192.\n11: no instruction");
    // In an instruction field this word would read as LOAD from cell 7; a number field stops after
    // the number.
    row("ACCU1 is a number", "00000111", WordField::number, "00000111 = 7");
    // The value 8 names no cell, but for a number field it is not treated as an address, so no
    // warning follows.
    row("PC past the store", "00001000", WordField::number, "00001000 = 8");
    // The first eight characters, 01010101, give 64 + 16 + 4 + 1 = 85.
    row("ACCU1 with a long text", "0101010101010", WordField::number,
        "\"0101010101010\" is not a normal word: it has 13 characters, not 8. A run reads it as "
        "the number 85.");
}

// Compares the complete text, line breaks and punctuation included, so any change of wording in
// the tooltip has to be made in the rows as well.
void TestWordTip::tips() {
    QFETCH(QByteArray, text);
    QFETCH(WordField, field);
    QFETCH(QString, expected);
    QCOMPARE(tip(text, field), expected);
}

QTEST_APPLESS_MAIN(TestWordTip)
#include "test_wordtip.moc"
