/*
 * Edits a high-resolution LCD button's text action. A radio group picks the line count, using the
 * counts 0, 2, 3 and 4 as button ids, and up to four line fields hold the text. changeLineCount
 * turns the checked count into lineCount_ and charsPerLine_, updates the hint label and shows or
 * hides the rows, so it has to run after every change of the checked count. Editing a field or the
 * count builds a fresh action from the fields through makeCustomTextDisplayAction, and
 * updateForNewAction splits the stored text at newlines back into the fields.
 */
#include "app/inspector/TesselLCDButtonDisplayTextActionEditorView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/VNLActionTypes.h"

namespace vnl::inspector {

namespace {

// The line counts offered; 0 shows no text.
constexpr std::uint64_t kLineCounts[] = {0, 2, 3, 4};
constexpr std::uint64_t kNoText = 0;
constexpr char kLineSeparator = '\n';

// Splits at each '\n' and keeps empty pieces: "a\n\nb" gives "a", "", "b", a trailing '\n' gives a
// trailing empty line, and empty text gives one empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find(kLineSeparator); end != std::string::npos;
         end = text.find(kLineSeparator, start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The piece after the last separator, or the whole text when there is none.
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TesselLCDButtonDisplayTextActionEditorView::TesselLCDButtonDisplayTextActionEditorView(
    InspectorController& inspector, QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      lineCountMatrix_(new QButtonGroup(this)),
      lineCountLabel_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    auto* counts = new QHBoxLayout();
    layout->addLayout(counts);
    for (const std::uint64_t count : kLineCounts) {
        auto* radio = new QRadioButton(
            count == kNoText ? tr("No text") : tr("%n lines", "", int(count)), this);
        lineCountMatrix_->addButton(radio, static_cast<int>(count));
        counts->addWidget(radio);
    }
    connect(lineCountMatrix_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kLineCountTag); });
    layout->addWidget(lineCountLabel_);
    auto* lines = new QFormLayout();
    layout->addLayout(lines);
    for (std::size_t line = 0; line < kMaxLines; ++line) {
        lineLabelArray_[line] = new QLabel(tr("Line %1:").arg(line + 1), this);
        QLineEdit* field = new QLineEdit(this);
        field->setAccessibleName(tr("Line %1").arg(line + 1));
        lineTextFieldArray_[line] = field;
        lines->addRow(lineLabelArray_[line], field);
        const int tag = kFirstLineTag + static_cast<int>(line);
        // editingFinished fires on Enter and again when focus leaves; clearing the modified flag
        // on the first report means one edit is reported once.
        connect(field, &QLineEdit::editingFinished, this, [this, field, tag] {
            if (field->isModified()) {
                field->setModified(false);
                handleActionParameterChange(tag);
            }
        });
    }
    layout->addStretch(1);
    // The count is checked first and then applied, so the rows start hidden for no text.
    selectLineCount(kNoText);
    changeLineCount();
}

std::int64_t TesselLCDButtonDisplayTextActionEditorView::actionType() const {
    return app::ActionType::HiResLCDButtonDisplayText;
}

void TesselLCDButtonDisplayTextActionEditorView::selectLineCount(std::uint64_t count) {
    // A count without a button leaves the current choice as it is.
    if (QAbstractButton* cell = lineCountMatrix_->button(static_cast<int>(count))) {
        cell->setChecked(true);
    }
}

void TesselLCDButtonDisplayTextActionEditorView::changeLineCount() {
    const int checked = lineCountMatrix_->checkedId();
    // No checked button counts as no text.
    lineCount_ = checked < 0 ? kNoText : static_cast<std::uint64_t>(checked);
    charsPerLine_ = app::TesselHiResLCDButtonDisplayTextAction::charsPerLineFor(
        static_cast<std::uint32_t>(lineCount_));
    lineCountLabel_->setText(
        lineCount_ != kNoText ? QString("Up to %1 characters per line allowed").arg(charsPerLine_)
                              : QString());
    for (std::size_t line = 0; line < kMaxLines; ++line) {
        const bool shown = line < lineCount_;
        lineLabelArray_[line]->setVisible(shown);
        lineTextFieldArray_[line]->setVisible(shown);
        // A shown field stays disabled while the pane is locked, because this can run after the
        // lock was set.
        lineTextFieldArray_[line]->setEnabled(shown && !locked());
    }
}

std::unique_ptr<app::VNLAction>
TesselLCDButtonDisplayTextActionEditorView::makeCustomTextDisplayAction() const {
    app::TesselHiResLCDButtonDisplayTextAction::Lines lines;
    // A count below two leaves every line empty; at 3 lines only fields 0 to 2 are read and the
    // hidden fourth is ignored.
    if (lineCount_ >= 2) {
        for (std::size_t line = 0; line < std::min<std::uint64_t>(lineCount_, kMaxLines); ++line) {
            lines[line] = lineTextFieldArray_[line]->text().toStdString();
        }
    }
    return std::make_unique<app::TesselHiResLCDButtonDisplayTextAction>(
        nullptr, static_cast<std::uint32_t>(lineCount_), lines);
}

void TesselLCDButtonDisplayTextActionEditorView::updateActionWithDataFromSender(int tag) {
    if (tag >= kFirstLineTag && tag < kFirstLineTag + static_cast<int>(kMaxLines)) {
        // A line edit builds a fresh action with the current count instead of changing the held
        // one.
        action().setAction(makeCustomTextDisplayAction());
        return;
    }
    if (tag == kLineCountTag) {
        changeLineCount();
        // Choosing "No text" clears the action rather than storing one with zero lines.
        action().setAction(lineCount_ != kNoText ? makeCustomTextDisplayAction() : nullptr);
        return;
    }
    // Any other tag clears the container's action.
    action().setAction(nullptr);
}

void TesselLCDButtonDisplayTextActionEditorView::updateForNewAction() {
    const auto* text =
        dynamic_cast<const app::TesselHiResLCDButtonDisplayTextAction*>(actionOfPaneType());
    // A stored count that no cell offers (a hand-edited file) shows no lines.
    const bool offered =
        text && std::ranges::find(kLineCounts, text->lineCount()) != std::end(kLineCounts);
    if (!offered) {
        selectLineCount(kNoText);
        changeLineCount();
        return;
    }
    // A missing text gives one empty line, so every field up to the count is cleared.
    const std::vector<std::string> lines = splitLines(text->text().value_or(""));
    // Only fields below the stored count are set: fields past the split pieces are blanked, pieces
    // past the count are dropped, and higher fields keep old text while hidden.
    for (std::size_t line = 0; line < text->lineCount(); ++line) {
        lineTextFieldArray_[line]->setText(line < lines.size() ? QString::fromStdString(lines[line])
                                                               : QString());
        // Resetting the flag keeps the reload itself from being reported as an edit when focus
        // next leaves the field.
        lineTextFieldArray_[line]->setModified(false);
    }
    selectLineCount(text->lineCount());
    changeLineCount();
}

}  // namespace vnl::inspector
