#pragma once

#include "cpu/machine.h"
#include "practice/practice.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPalette;
class QPushButton;
class QScrollArea;

namespace kestrix {

// The colour of a field's mark on this palette's window: dark on a light window, light on a dark
// one. The mark's word says the same, for whoever cannot tell the colours apart.
QColor practiceMarkColour(const QPalette& palette, bool right);

// The Practice window beside the main window: a copy of a program, instruction by instruction.
// It shows the state before each instruction and the instruction in CIR with its reading; the
// learner types what the instruction will leave, Check marks it against the processor and Next
// goes on. A score for each instruction and for the run, the wrong rules the learner seems to
// hold once two wrong predictions share one, a summary at the end, and Export of the predictions
// as the answers file. It works on its own copy: the main window and its machine never see it.
// Closing it hides it.
class PracticeWindow : public QWidget {
    Q_OBJECT

public:
    explicit PracticeWindow(QWidget* parent = nullptr);
    ~PracticeWindow() override;
    PracticeWindow(const PracticeWindow&) = delete;
    PracticeWindow& operator=(const PracticeWindow&) = delete;

    // A new practice on a copy of these cells, named `title` for the learner; the window is shown
    // beside `mainWindow` the first time and where the user left it afterwards, in front, with the
    // focus on the first prediction.
    void startPractice(const ProgramCells& program, const QString& title,
                       const QWidget& mainWindow);

    // The window at the main window's zoom in percent.
    void setZoom(int percent);

    // The practice going on; nullptr before the first.
    const Practice* practice() const { return practice_ ? &*practice_ : nullptr; }

    QSize sizeHint() const override;

protected:
    // Enter on anything but a button: Check, then Next (on the set list: Start).
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Phase { predicting, checked, over };

    struct FieldRow {
        QLineEdit* prediction = nullptr;
        QLabel* truth = nullptr;
        QLabel* mark = nullptr;
    };

    void build();
    void showStep();
    void check();
    void next();
    void finish();
    void checkOrNext();
    void startSet();
    void exportAnswers();
    void showScore();
    void clearMarks();
    // The marks of the step checked, in the colours of the window's palette.
    void colourMarks();
    // The prediction typed, or nothing after telling the learner what a field should hold.
    std::optional<Prediction> typedPrediction();
    // What the learner is told after a Check: the rules named at this instruction, and what a
    // named rule would have done here where the processor does otherwise.
    QString feedbackAfter(std::size_t step) const;
    QString counterExamples() const;
    const QWidget* mainWindow_ = nullptr;

    std::optional<Practice> practice_;
    std::size_t current_ = 0;
    Phase phase_ = Phase::over;
    bool placed_ = false;

    QScrollArea* area_ = nullptr;
    QLabel* program_ = nullptr;
    QLabel* heading_ = nullptr;
    std::array<QLabel*, registerCount> registers_{};
    std::array<QLabel*, cellCount> cellAddresses_{};
    std::array<QLabel*, cellCount> cells_{};
    QLabel* instruction_ = nullptr;
    QLabel* reading_ = nullptr;
    std::array<FieldRow, predictedFields.size()> fields_{};
    QLabel* problem_ = nullptr;
    QPushButton* check_ = nullptr;
    QLabel* stepScore_ = nullptr;
    QLabel* feedback_ = nullptr;
    QLabel* score_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* export_ = nullptr;
    QComboBox* sets_ = nullptr;
    QPushButton* start_ = nullptr;
};

} // namespace kestrix
