#pragma once
// The text pane of a high-resolution LCD button: a line count (no text, 2, 3
// or 4 lines) and one field per line; only the lines below the count are
// shown, with the number of characters a line holds at that count. The
// action cuts each line to that many characters.

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <cstdint>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class TesselLCDButtonDisplayTextActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kLineCountTag = 7;
    static constexpr int kFirstLineTag = 8;
    static constexpr std::size_t kMaxLines = 4;

    explicit TesselLCDButtonDisplayTextActionEditorView(InspectorController& inspector,
                                                        QWidget* parent = nullptr);

    std::int64_t actionType() const override;
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    void changeLineCount();

    QButtonGroup* lineCountMatrix() const { return lineCountMatrix_; }
    QLineEdit* lineText(std::size_t line) const { return lineTextFieldArray_.at(line); }
    QLabel* lineLabel(std::size_t line) const { return lineLabelArray_.at(line); }
    QLabel* lineCountLabel() const { return lineCountLabel_; }
    std::uint64_t lineCount() const { return lineCount_; }
    std::uint64_t charsPerLine() const { return charsPerLine_; }

  private:
    std::unique_ptr<app::VNLAction> makeCustomTextDisplayAction() const;
    void selectLineCount(std::uint64_t count);

    QButtonGroup* lineCountMatrix_;
    std::array<QLabel*, kMaxLines> lineLabelArray_{};
    std::array<QLineEdit*, kMaxLines> lineTextFieldArray_{};
    QLabel* lineCountLabel_;
    std::uint64_t lineCount_ = 0;
    std::uint64_t charsPerLine_ = 0;
};

}  // namespace vnl::inspector
