/*
 * Leads a learner through a program one instruction at a time: it shows the machine before the
 * instruction, takes a prediction, marks it against what the processor did and closes with a
 * summary. startPractice builds the widgets on first use, creates the Practice and hands over to
 * showStep, or to finish when there are no steps. From then on checkOrNext moves phase_ from
 * predicting to checked, and on to the next step or to over. current_, an index into
 * practice_->steps(), is the step that showStep, check and colourMarks share.
 */
#include "ui/practicewindow.h"

#include "cpu/registers.h"
#include "cpu/wordtext.h"
#include "cpu/wordtip.h"
#include "files/atomicwrite.h"
#include "files/document.h"
#include "files/programfile.h"
#include "practice/answers.h"
#include "practice/sets.h"
#include "ui/errorreport.h"
#include "ui/fieldtips.h"
#include "ui/fixedwindow.h"
#include "ui/fonts.h"
#include "ui/latin1.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrix {

namespace {

// How each predicted field is offered to the learner, in Field order.
struct FieldLook {
    const char* caption;     // beside its box, with its access key
    const char* box;         // the box, for a screen reader
    const char* name;        // the field, for a screen reader
    const char* spoken;      // in the texts about it
    const char* placeholder; // what an empty box predicts
};
// lookOf indexes this by the value of Field, so the rows must stay in that order. The access keys
// A, P, L and X keep clear of those of the buttons and the set list: C, N, E, S and T.
constexpr std::array<FieldLook, predictedFields.size()> fieldLooks{{
    {"&ACCU1 after:", "ACCU1 after", "ACCU1", "ACCU1", "unchanged"},
    {"&PC after:", "PC after", "PC", "PC", "unchanged"},
    {"Stored in ce&ll:", "Stored in cell", "Cell", "The cell", "no store"},
    {"Cell's new te&xt:", "Cell's new text", "Cell's new text", "The cell's new text", "unchanged"},
}};

const FieldLook& lookOf(Field field) {
    return fieldLooks[static_cast<std::size_t>(field)];
}

QString spoken(Field field) {
    return QString::fromLatin1(lookOf(field).spoken);
}

// A mark says right or wrong in a sign and a word, not by its colour alone.
const QString rightMark = QStringLiteral("\u2713 right");
const QString wrongMark = QStringLiteral("\u2717 wrong");

// The cell a learner names: its number 0 to 7 or its address 0000 to 0111.
std::optional<int> readCell(const QString& text) {
    // Whole texts are compared instead of parsing a number, so "5" and "0101" both give cell 5,
    // while "05" and "101" match neither form and give nullopt.
    const std::string bytes = latin1Bytes(text.trimmed());
    for (int cell = 0; cell < cellCount; ++cell) {
        if (bytes == std::to_string(cell) || bytes == cellAddress(cell)) {
            return cell;
        }
    }
    return std::nullopt;
}

QString cellName(int cell) {
    return QStringLiteral("%1 (%2)").arg(cell).arg(latin1(cellAddress(cell)));
}

// A text as the window's columns show it: one longer than a word and a half is cut, with "…"
// (a cell may hold hundreds of characters); the tooltips read it whole.
QString wordShown(std::string_view text) {
    // The length counts after shownText. A text of 12 characters passes whole; one of 13 becomes
    // its first 12 and the ellipsis. check looks for that ellipsis to tell whether a text was cut.
    constexpr qsizetype longest = 12;
    const QString shown = latin1(shownText(text));
    return shown.size() > longest ? shown.left(longest) + QChar(0x2026) : shown;
}

// The fields of an outcome where it differs from the other, as the learner reads them.
QString differences(const Outcome& outcome, const Outcome& other) {
    // Values are taken from the first outcome alone, so the order of the arguments decides whose
    // side is told. Outcomes equal in these fields give an empty string.
    QStringList parts;
    if (outcome.accu1 != other.accu1) {
        parts << QStringLiteral("ACCU1 ") + wordShown(outcome.accu1);
    }
    if (outcome.pc != other.pc) {
        parts << QStringLiteral("PC ") + wordShown(outcome.pc);
    }
    // A store is one item: if the cell or its text differs, both are written. A negative cell
    // means that nothing was stored.
    if (outcome.cell != other.cell || outcome.cellText != other.cellText) {
        parts << (outcome.cell < 0 ? QStringLiteral("no store")
                                   : QStringLiteral("cell ") + cellName(outcome.cell) +
                                         QStringLiteral(" ") + wordShown(outcome.cellText));
    }
    return parts.join(QStringLiteral(", "));
}

// "steps 2 and 4", "steps 2, 4 and 7": the steps a named rule explains.
QString stepList(const Practice& practice, const NamedRule& named) {
    QStringList numbers;
    // The rule keeps indexes into steps(); the learner has to read the step's own number, the one
    // in the heading.
    for (const std::size_t step : named.steps) {
        numbers << QString::number(practice.steps()[step].number);
    }
    QString text = QStringLiteral("steps ");
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            text += i + 1 == numbers.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        }
        text += numbers.at(i);
    }
    return text;
}

// The size goes along because a string_view need not end in a zero byte.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What a named rule would have done at its counter-example, beside what the processor does.
QString counterExampleText(const Practice& practice, const NamedRule& named) {
    // The counter-example must be present, since an empty optional may not be dereferenced;
    // feedbackAfter and counterExamples both test for it before they call.
    const CounterExample& example = *named.counterExample;
    const PracticeStep& step = practice.steps()[example.step];
    const QString belief = utf8(rule(named.rule).belief);
    // Where the rule's outcome carries an ending, that text takes the place of the field list.
    // Otherwise this call and the one below compare the same pair in opposite order, so the
    // sentence names the same fields twice, first as believed and then as they are.
    QString underRule = example.underRule.ending.empty()
                            ? differences(example.underRule, step.truth)
                            : QStringLiteral("the run ending: ") + latin1(example.underRule.ending);
    // The number goes in first and the three texts together in one call. Chained calls would take
    // a percent sign and digit inside a cell's text for a place marker.
    return QStringLiteral("Step %1 shows the difference. If \u201c%2\u201d were so, it would "
                          "leave %3; in fact it leaves %4.")
        .arg(step.number)
        .arg(belief, underRule, differences(step.truth, example.underRule));
}

// The rows in fields_, the marks and the truths in check share the order of predictedFields; this
// turns such an index back into its Field.
Field field(std::size_t i) {
    return predictedFields.at(i);
}

// The whole text of a field of the outcome, as a tooltip reads it.
QString wholeTruth(const Outcome& outcome, Field field) {
    switch (field) {
    case Field::accu1:
        return richToolTip(wordTip(outcome.accu1, WordField::number));
    case Field::pc:
        return richToolTip(wordTip(outcome.pc, WordField::number));
    case Field::cellText:
        return richToolTip(wordTip(outcome.cellText, WordField::cell));
    // A cell's number needs no tip: check asks for one when a text was cut, and a name such as "7
    // (0111)" is too short for that.
    case Field::cell:
        break;
    }
    return {};
}

// Titles and cell texts land in such labels, so they are plain text and cannot be read as markup.
// Word wrap lets a long one grow downwards instead of widening the window.
QLabel* wrappedLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

QColor practiceMarkColour(const QPalette& palette, bool right) {
    // Each at 4.5:1 at least against the windows of common light and dark themes.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    // Lightness runs from 0 to 255: a window of grey 127 still counts as dark and gets the pale
    // green and red, one of grey 128 gets the deep pair.
    if (dark) {
        return right ? QColor(0x8c, 0xe9, 0x9a) : QColor(0xff, 0xa8, 0xa8);
    }
    return right ? QColor(0x00, 0x64, 0x1e) : QColor(0xb0, 0x00, 0x20);
}

// Qt::Window keeps this a window of its own although it may have a parent. The content waits for
// the first startPractice, so sizeHint, keyPressEvent and changeEvent, which can run earlier, test
// whether it is there.
PracticeWindow::PracticeWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("practice"));
    setWindowTitle(QStringLiteral("Practice - ") + titleText());
    // A side window: closing the main window ends the application while it is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(windowFont());
}

PracticeWindow::~PracticeWindow() = default;

void PracticeWindow::setZoom(int percent) {
    // The child widgets inherit this font. The bold labels override the weight alone, so their
    // size follows too.
    setFont(windowFont(percent));
}

QSize PracticeWindow::sizeHint() const {
    if (area_ == nullptr) {
        return QWidget::sizeHint();
    }
    // The whole content without scrolling, where the screen has room for it.
    const QSize content = area_->widget()->sizeHint();
    const int frame = 2 * area_->frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margins = layout()->contentsMargins();
    // The bar is added to the width alone, so that a vertical scroll bar does not take room from
    // the content and bring a horizontal one with it. Content of 400 by 600 with a frame of 1, a
    // bar of 16 and margins of 9 gives 400 + 2 + 16 + 18 = 436 by 600 + 2 + 18 = 620.
    return content + QSize(frame + bar + margins.left() + margins.right(),
                           frame + margins.top() + margins.bottom());
}

// Runs while area_ is still null and sets it near the end, which keeps startPractice from building
// a second time. Fixed texts are written here; showStep, check and finish fill in what changes.
void PracticeWindow::build() {
    // It has no parent until setWidget hands it to the scroll area, which then owns it and the
    // widgets inside it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("practiceContent"));

    program_ = wrappedLabel(QStringLiteral("program"), content);
    heading_ = new QLabel(content);
    heading_->setObjectName(QStringLiteral("heading"));
    QFont bold; // only the weight: the rest follows the window's font and zoom
    bold.setBold(true);
    heading_->setFont(bold);

    // The machine before the instruction: the registers, then the cells with their addresses.
    auto* before = new QGroupBox(QStringLiteral("Before this instruction"), content);
    // Columns 0 and 1 hold the registers, 2 is a gap, 3 and 4 hold the cells, and the empty column
    // 5 takes the spare width so that the rest stays together at the left.
    auto* beforeGrid = new QGridLayout(before);
    for (std::size_t r = 0; r < registers_.size(); ++r) {
        const RegisterName& name = registerNames.at(r);
        auto* caption = new QLabel(latin1(name.label), before);
        auto* value = new QLabel(before);
        value->setObjectName(QStringLiteral("before_") + latin1(name.key));
        value->setTextFormat(Qt::PlainText);
        value->setAccessibleName(latin1(name.label) + QStringLiteral(" before"));
        beforeGrid->addWidget(caption, static_cast<int>(r), 0);
        beforeGrid->addWidget(value, static_cast<int>(r), 1);
        registers_.at(r) = value;
    }
    beforeGrid->setColumnMinimumWidth(2, 16);
    for (int c = 0; c < cellCount; ++c) {
        auto* address = new QLabel(latin1(cellAddress(c)), before);
        address->setObjectName(QStringLiteral("address_") + latin1(cellKeys.at(c)));
        auto* value = new QLabel(before);
        value->setObjectName(QStringLiteral("before_") + latin1(cellKeys.at(c)));
        value->setTextFormat(Qt::PlainText);
        value->setAccessibleName(QStringLiteral("Memory cell ") + latin1(cellAddress(c)) +
                                 QStringLiteral(" before"));
        beforeGrid->addWidget(address, c, 3);
        beforeGrid->addWidget(value, c, 4);
        cellAddresses_.at(static_cast<std::size_t>(c)) = address;
        cells_.at(static_cast<std::size_t>(c)) = value;
    }
    beforeGrid->setColumnStretch(5, 1);

    instruction_ = wrappedLabel(QStringLiteral("instruction"), content);
    instruction_->setFont(bold);
    reading_ = wrappedLabel(QStringLiteral("reading"), content);

    // The prediction: a box for each field, then what the processor did and the mark.
    auto* predict = new QGroupBox(QStringLiteral("What will this instruction leave?"), content);
    auto* grid = new QGridLayout(predict);
    grid->addWidget(new QLabel(QStringLiteral("Your prediction"), predict), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("In fact"), predict), 0, 2);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field field = predictedFields.at(i);
        const FieldLook& look = lookOf(field);
        const QString name = QString::fromLatin1(fieldName(field));
        auto* caption = new QLabel(QString::fromLatin1(look.caption), predict);
        FieldRow& row = fields_.at(i);
        row.prediction = new QLineEdit(predict);
        row.prediction->setObjectName(QStringLiteral("predict_") + name);
        row.prediction->setAccessibleName(QString::fromLatin1(look.box));
        row.prediction->setPlaceholderText(QString::fromLatin1(look.placeholder));
        // No entry needs more than a full binary word: a decimal value has up to three digits and
        // a cell's address four.
        row.prediction->setMaxLength(static_cast<int>(wordLength));
        // The buddy is what makes the caption's access key move the focus into the box.
        caption->setBuddy(row.prediction);
        row.truth = new QLabel(predict);
        row.truth->setObjectName(QStringLiteral("truth_") + name);
        row.truth->setTextFormat(Qt::PlainText);
        row.truth->setAccessibleName(QString::fromLatin1(look.name) + QStringLiteral(" in fact"));
        row.mark = new QLabel(predict);
        row.mark->setObjectName(QStringLiteral("mark_") + name);
        row.mark->setTextFormat(Qt::PlainText);
        row.mark->setAccessibleName(QString::fromLatin1(look.name) + QStringLiteral(" mark"));
        row.mark->setFont(bold);
        const int line = static_cast<int>(i) + 1;
        grid->addWidget(caption, line, 0);
        grid->addWidget(row.prediction, line, 1);
        grid->addWidget(row.truth, line, 2);
        grid->addWidget(row.mark, line, 3);
    }
    // Room for the longest texts the columns show, so that nothing moves when they come.
    const QFontMetrics metrics(font());
    grid->setColumnMinimumWidth(1, metrics.horizontalAdvance(QStringLiteral("000000000")));
    // A text from wordShown has 13 characters at most and a cell's name 8, so a sample of 14
    // leaves a little room.
    grid->setColumnMinimumWidth(2, metrics.horizontalAdvance(QStringLiteral("7 (0111) 00000")));
    // The marks are drawn bold and bold text can be wider, so they are measured in a bold copy of
    // the window's font.
    QFont markFont = font();
    markFont.setBold(true);
    grid->setColumnMinimumWidth(3, QFontMetrics(markFont).horizontalAdvance(wrongMark + "00"));

    problem_ = wrappedLabel(QStringLiteral("problem"), content);
    check_ = new QPushButton(QStringLiteral("&Check"), content);
    check_->setObjectName(QStringLiteral("checkbtn"));
    stepScore_ = new QLabel(content);
    stepScore_->setObjectName(QStringLiteral("stepscore"));
    feedback_ = wrappedLabel(QStringLiteral("feedback"), content);
    score_ = new QLabel(content);
    score_->setObjectName(QStringLiteral("score"));
    summary_ = wrappedLabel(QStringLiteral("summary"), content);

    export_ = new QPushButton(QStringLiteral("&Export\u2026"), content);
    export_->setObjectName(QStringLiteral("exportbtn"));
    sets_ = new QComboBox(content);
    sets_->setObjectName(QStringLiteral("sets"));
    for (const PracticeSet& set : practiceSets) {
        // The list shows the title and carries the file name as the item's data, which startSet
        // reads back.
        sets_->addItem(utf8(set.title), latin1(set.file));
    }
    auto* setsCaption = new QLabel(QStringLiteral("Practice &set:"), content);
    setsCaption->setBuddy(sets_);
    sets_->setAccessibleName(QStringLiteral("Practice set"));
    start_ = new QPushButton(QStringLiteral("Star&t"), content);
    start_->setObjectName(QStringLiteral("startbtn"));
    for (QPushButton* button : {check_, export_, start_}) {
        button->setAutoDefault(true); // Enter presses the button that has the focus
    }
    connect(check_, &QPushButton::clicked, this, &PracticeWindow::checkOrNext);
    connect(export_, &QPushButton::clicked, this, &PracticeWindow::exportAnswers);
    connect(start_, &QPushButton::clicked, this, &PracticeWindow::startSet);

    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(check_);
    checkRow->addWidget(stepScore_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(setsCaption);
    bottom->addWidget(sets_);
    bottom->addWidget(start_);
    bottom->addStretch(1);
    bottom->addWidget(export_);

    auto* column = new QVBoxLayout(content);
    column->addWidget(program_);
    column->addWidget(heading_);
    column->addWidget(before);
    column->addWidget(instruction_);
    column->addWidget(reading_);
    column->addWidget(predict);
    column->addWidget(problem_);
    column->addLayout(checkRow);
    column->addWidget(feedback_);
    column->addWidget(score_);
    column->addWidget(summary_);
    column->addStretch(1);
    column->addLayout(bottom);

    // The predictions first, then the commands, then another set.
    QWidget* previous = nullptr;
    for (const FieldRow& row : fields_) {
        // setTabOrder links two widgets at a time. The first box has none before it, and the last
        // box stays in previous so that the second loop joins the commands on to it.
        if (previous != nullptr) {
            setTabOrder(previous, row.prediction);
        }
        previous = row.prediction;
    }
    for (QWidget* next : std::initializer_list<QWidget*>{check_, export_, sets_, start_}) {
        setTabOrder(previous, next);
        previous = next;
    }

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("practiceArea"));
    // The content takes the area's width, so the wrapped labels flow anew when the window is
    // resized.
    area_->setWidgetResizable(true);
    // Tab goes round the controls alone; the area scrolls to the one that takes the focus.
    area_->setFocusPolicy(Qt::NoFocus);
    // This has to come after content has got its layout, as QScrollArea requires.
    area_->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area_);
}

void PracticeWindow::startPractice(const ProgramCells& program, const QString& title,
                                   const QWidget& mainWindow) {
    // Only the address is kept, so the main window must live as long as a set can be started here:
    // startSet passes it back in.
    mainWindow_ = &mainWindow;
    if (area_ == nullptr) {
        build();
    }
    // This replaces the practice before it together with its marks, so answers that were not
    // exported are gone, and no reference into the old steps may be used after it.
    practice_.emplace(program);
    program_->setText(QStringLiteral("Practising a copy of ") + title +
                      QStringLiteral(": the main window keeps its own."));
    summary_->clear();
    score_->clear();
    // Must precede showStep, which reads steps()[current_]: the index left by a longer practice
    // could lie beyond the end of this one.
    current_ = 0;
    if (practice_->steps().empty()) {
        finish();
    } else {
        showStep();
    }
    // The first practice alone sizes and places the window; later ones leave it where the user has
    // put it. ensurePolished comes before sizeHint so that the style and font are settled when the
    // content is measured.
    if (!placed_) {
        placed_ = true;
        ensurePolished();
        resize(sizeHint());
        // Beside the main window, made smaller (it scrolls) where no side has room for it whole,
        // so that the diagram stays in view.
        placeWindowShrinking(*this, mainWindow, QSize(240, 120));
    }
    // show would leave a minimized window minimized. Clearing this one bit keeps a maximized
    // window maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Without steps the phase is already over, the boxes are locked and finish has given the focus
    // to Export.
    if (phase_ == Phase::predicting) {
        fields_.front().prediction->setFocus(Qt::OtherFocusReason);
    }
}

// current_ must be below steps().size(). Besides showing the machine, this undoes what check left
// behind: the truths, the marks, the descriptions, the feedback and the locked boxes.
void PracticeWindow::showStep() {
    phase_ = Phase::predicting;
    const PracticeStep& step = practice_->steps()[current_];
    heading_->setText(QStringLiteral("Step %1").arg(step.number));
    for (std::size_t r = 0; r < registers_.size(); ++r) {
        const std::string_view text = step.registers.at(r);
        QLabel* value = registers_.at(r);
        value->setText(wordShown(text));
        // The tip is made from the whole text, so it still tells everything when wordShown cuts
        // the label. A screen reader gets it as the description.
        const std::string tip = wordTip(text, registerNames.at(r).field);
        value->setToolTip(richToolTip(tip));
        value->setAccessibleDescription(latin1(tip));
    }
    // Both fonts set just the weight, so family and size still come from the window. The loop
    // writes every cell at each step, which takes the sign and the bold back from the cell of the
    // step before.
    QFont plain;
    plain.setBold(false);
    QFont bold;
    bold.setBold(true);
    for (int c = 0; c < cellCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const std::string_view text = step.cells.at(i);
        QLabel* value = cells_.at(i);
        value->setText(wordShown(text));
        const std::string tip = wordTip(text, WordField::cell);
        value->setToolTip(richToolTip(tip));
        value->setAccessibleDescription(latin1(tip));
        // The cell the instruction comes from, by a sign as well as by weight.
        const bool fetched = c == step.cell;
        QLabel* address = cellAddresses_.at(i);
        address->setText((fetched ? QStringLiteral("\u25b6 ") : QString()) +
                         latin1(cellAddress(c)));
        address->setAccessibleDescription(fetched ? QStringLiteral("the instruction's cell")
                                                  : QString());
        address->setFont(fetched ? bold : plain);
        value->setFont(fetched ? bold : plain);
    }
    QString instruction = QStringLiteral("CIR takes ") + wordShown(step.instruction) +
                          QStringLiteral(" from cell ") + latin1(cellAddress(step.cell)) +
                          QStringLiteral(": ") + latin1(step.name);
    // The name is compared letter for letter, so this test must change along with the wording of
    // "no instruction"; otherwise an address would follow it.
    if (!step.address.empty() && step.name != "no instruction") {
        instruction += QLatin1Char(' ') + latin1(step.address);
    }
    instruction_->setText(instruction);
    reading_->setText(latin1(wordTip(step.instruction, WordField::instruction)));
    for (const FieldRow& row : fields_) {
        row.prediction->clear();
        row.prediction->setReadOnly(false);
        row.prediction->setAccessibleDescription({});
    }
    clearMarks();
    problem_->clear();
    feedback_->clear();
    stepScore_->clear();
    check_->setText(QStringLiteral("&Check"));
    check_->setEnabled(true);
    export_->setEnabled(true);
    showScore();
}

void PracticeWindow::clearMarks() {
    for (const FieldRow& row : fields_) {
        row.truth->clear();
        // The colour may stay: an empty label shows none of it, and check colours the marks anew.
        row.mark->clear();
        row.mark->setAccessibleDescription({});
    }
}

// The boxes are read from top to bottom up to the first refusal. nullopt means that problem_ says
// what is wrong and the focus is in the box concerned; nothing has been marked, so the learner can
// correct the entry and check again.
std::optional<Prediction> PracticeWindow::typedPrediction() {
    Prediction prediction;
    const auto refuse = [this](Field field, const QString& text) {
        problem_->setText(spoken(field) + QStringLiteral(": ") + text);
        fields_.at(static_cast<std::size_t>(field)).prediction->setFocus(Qt::OtherFocusReason);
    };
    // An empty box predicts the field unchanged; false after refusing what it holds.
    const auto word = [&](Field field, std::optional<std::uint8_t>& value) {
        const QString text =
            fields_.at(static_cast<std::size_t>(field)).prediction->text().trimmed();
        if (text.isEmpty()) {
            return true;
        }
        // An empty box has returned above with value still empty, which keeps "unchanged" apart
        // from a typed word of zero.
        value = readWord(latin1Bytes(text));
        if (!value) {
            refuse(field, QStringLiteral("write eight 0s and 1s, or a number from 0 to 255."));
        }
        return value.has_value();
    };
    // The second call is skipped when the first refuses; otherwise a fault in PC would overwrite
    // the message about ACCU1 and take the focus from it.
    if (!word(Field::accu1, prediction.accu1) || !word(Field::pc, prediction.pc)) {
        return std::nullopt;
    }
    const QString cellText =
        fields_.at(static_cast<std::size_t>(Field::cell)).prediction->text().trimmed();
    if (!cellText.isEmpty()) {
        prediction.cell = readCell(cellText);
        if (!prediction.cell) {
            refuse(Field::cell, QStringLiteral("write its number from 0 to 7 or its address "
                                               "0000 to 0111, or leave it empty for no store."));
            return std::nullopt;
        }
    }
    if (!word(Field::cellText, prediction.cellText)) {
        return std::nullopt;
    }
    // The reverse is allowed: a cell without a new text predicts a store that leaves the cell's
    // text unchanged, as the placeholder says.
    if (prediction.cellText && !prediction.cell) {
        refuse(Field::cell, QStringLiteral("say which cell the new text goes into."));
        return std::nullopt;
    }
    return prediction;
}

// Both the button and the Enter key come here, so phase_ decides what they do. Enter can still
// arrive once the practice is over and the button is disabled; then nothing happens.
void PracticeWindow::checkOrNext() {
    reportFailures(this, [this] {
        switch (phase_) {
        case Phase::predicting:
            check();
            break;
        case Phase::checked:
            next();
            break;
        case Phase::over:
            break;
        }
    });
}

void PracticeWindow::check() {
    const std::optional<Prediction> prediction = typedPrediction();
    if (!prediction) {
        return;
    }
    problem_->clear();
    // The mark is kept in the Practice, where colourMarks, feedbackAfter and showScore look for
    // it, so those calls must come later. An unreadable entry has returned above and is not
    // marked.
    const StepMark& mark = practice_->mark(current_, *prediction);
    // Has to be set before colourMarks is called, which does nothing while the phase is
    // predicting.
    phase_ = Phase::checked;
    const Outcome& truth = practice_->steps()[current_].truth;
    // The order must be that of predictedFields, since the loop below pairs these texts with the
    // rows and marks by index. Without a store the cell's text is not read and "none" stands
    // there.
    const std::array<QString, predictedFields.size()> truths{
        wordShown(truth.accu1),
        wordShown(truth.pc),
        truth.cell < 0 ? QStringLiteral("no store") : cellName(truth.cell),
        truth.cell < 0 ? QStringLiteral("none") : wordShown(truth.cellText),
    };
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldRow& row = fields_.at(i);
        const bool right = mark.right.at(i);
        row.truth->setText(truths.at(i));
        // Only a text that ends in the ellipsis gets a tooltip. The empty string in the other case
        // removes one left from an earlier step.
        row.truth->setToolTip(truths.at(i).endsWith(QChar(0x2026)) ? wholeTruth(truth, field(i))
                                                                   : QString());
        row.mark->setText(right ? rightMark : wrongMark);
        // Set on the box as well as on the mark, because the box can take the focus and the label
        // cannot: a screen reader there says, for example, "wrong, in fact 3 (0011)".
        const QString said =
            right ? QStringLiteral("right") : QStringLiteral("wrong, in fact ") + truths.at(i);
        row.mark->setAccessibleDescription(said);
        row.prediction->setAccessibleDescription(said);
        // Read-only and not disabled, so the prediction can still be focused, read and copied
        // beside the truth.
        row.prediction->setReadOnly(true);
    }
    colourMarks();
    stepScore_->setText(QStringLiteral("This instruction: %1 of %2 fields right.")
                            .arg(mark.fieldsRight())
                            .arg(mark.right.size()));
    feedback_->setText(feedbackAfter(current_));
    showScore();
    // current_ counts from 0: of five steps the last is 4, and 4 + 1 >= 5 makes the button
    // announce the summary.
    const bool last = current_ + 1 >= practice_->steps().size();
    check_->setText(last ? QStringLiteral("&Next: the summary") : QStringLiteral("&Next"));
}

// A change of palette can call this in any phase. After the last step current_ stays on that step,
// so its marks are coloured anew even when the practice is over.
void PracticeWindow::colourMarks() {
    // A practice that ended at its first instruction has no step to look at.
    if (!practice_ || phase_ == Phase::predicting || current_ >= practice_->steps().size()) {
        return;
    }
    const StepMark* mark = practice_->markOf(current_);
    if (mark == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        QLabel* label = fields_.at(i).mark;
        QPalette look = label->palette();
        look.setColor(QPalette::WindowText, practiceMarkColour(palette(), mark->right.at(i)));
        // This sends the palette change to the label and not to this window, so changeEvent does
        // not call back into here.
        label->setPalette(look);
    }
}

void PracticeWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A desktop that turns dark (or light) while the marks are shown gets them in its colours.
    if (event->type() == QEvent::PaletteChange && fields_.front().mark != nullptr) {
        colourMarks();
    }
}

QString PracticeWindow::feedbackAfter(std::size_t step) const {
    QStringList lines;
    for (const NamedRule& named : practice_->namedRules()) {
        const WrongRuleInfo& info = rule(named.rule);
        // A rule named at step index 3 with its counter-example at index 5 gives two lines after
        // the first and one after the second. If both fall on the same step, the naming alone is
        // shown here, and counterExamples still puts the example into the summary. With nothing to
        // say the result is empty.
        if (named.namedAt == step) {
            lines << QStringLiteral("You seem to think: ") + utf8(info.belief) +
                         QStringLiteral(" (") + stepList(*practice_, named) + QStringLiteral(")");
            lines << QStringLiteral("In fact: ") + utf8(info.truth);
        } else if (named.counterExample && named.counterExample->step == step) {
            lines << counterExampleText(*practice_, named);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString PracticeWindow::counterExamples() const {
    QStringList lines;
    for (const NamedRule& named : practice_->namedRules()) {
        // A step without a mark is passed over: the text tells what the processor did there, which
        // would give away an answer still open.
        if (named.counterExample && practice_->markOf(named.counterExample->step) != nullptr) {
            lines << counterExampleText(*practice_, named);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void PracticeWindow::next() {
    // Written with + 1 on the left because size() - 1 would wrap round to a huge number for an
    // empty list.
    if (current_ + 1 < practice_->steps().size()) {
        ++current_;
        showStep();
        fields_.front().prediction->setFocus(Qt::OtherFocusReason);
        return;
    }
    finish();
}

void PracticeWindow::finish() {
    phase_ = Phase::over;
    heading_->setText(QStringLiteral("The practice is over"));
    // With steps, the last one stays on the screen with its marks above the summary. Without any,
    // the window may still show an earlier practice, or nothing yet, so the values are emptied and
    // the boxes locked.
    if (practice_->steps().empty()) {
        for (QLabel* label : registers_) {
            label->clear();
        }
        for (QLabel* label : cells_) {
            label->clear();
        }
        instruction_->clear();
        reading_->clear();
        for (const FieldRow& row : fields_) {
            row.prediction->clear();
            row.prediction->setReadOnly(true);
        }
        clearMarks();
        feedback_->clear();
        stepScore_->clear();
    }
    problem_->clear();
    QString summary = QString::fromUtf8(practice_->summary()).trimmed();
    if (const QString examples = counterExamples(); !examples.isEmpty()) {
        summary += QLatin1Char('\n') + examples;
    }
    summary_->setText(summary);
    score_->clear();
    check_->setText(QStringLiteral("&Check"));
    check_->setEnabled(false);
    // Check has just been disabled and cannot hold the focus, so it goes to Export explicitly.
    export_->setFocus(Qt::OtherFocusReason);
}

void PracticeWindow::showScore() {
    const Score score = practice_->score();
    // The line stays empty until a first instruction is marked, so it does not read "0 of 0".
    score_->setText(score.steps == 0
                        ? QString()
                        : QStringLiteral("So far: %1 of %2 instructions right, %3 of %4 fields "
                                         "right.")
                              .arg(score.stepsRight)
                              .arg(score.steps)
                              .arg(score.fieldsRight)
                              .arg(score.fields));
}

void PracticeWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, which is masked out so that both keys count.
    // Enter with Ctrl, Shift or Alt goes on to QWidget.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A prediction box passes Enter up to the window, which is how it comes to check or to go
        // on. With the focus on the set list it starts the chosen set instead. Before any practice
        // the key is accepted without effect.
        if (sets_ != nullptr && sets_->hasFocus()) {
            startSet();
        } else if (practice_) {
            checkOrNext();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PracticeWindow::startSet() {
    reportFailures(this, [this] {
        const QString file = sets_->currentData().toString();
        // The sets are read from the Qt resources built into the program. Reading comes before
        // startPractice, so a failure here leaves the running practice as it was.
        const ProgramCells cells = readProgram(QStringLiteral(":/practice/") + file);
        // mainWindow_ is set by now: startPractice stores it before build makes the list and the
        // button that lead here.
        startPractice(cells, sets_->currentText(), *mainWindow_);
    });
}

void PracticeWindow::exportAnswers() {
    reportFailures(this, [this] {
        QFileDialog dialog(this, QStringLiteral("Export Practice"),
                           fileDialogSettings(FileDialogKind::save).directory,
                           QStringLiteral("CSV table (*.csv)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an ending gets this one: "results" is saved as "results.csv".
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return;
        }
        // The whole table is made before the write begins, so a failure while making it leaves an
        // existing file untouched. Export is enabled during a practice as well, so the answers may
        // cover just a part of the steps.
        writeFileAtomically(dialog.selectedFiles().constFirst(),
                            writeAnswers(answersOf(*practice_)));
    });
}

} // namespace kestrix
