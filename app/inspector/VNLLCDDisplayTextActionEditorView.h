#pragma once
// The user-text pane of an LCD line: a check box that shows the text and the
// text field. Typing switches the box on; switching it off removes the
// display function. The action cuts the text to the line's width when it is
// attached.

#include <QCheckBox>
#include <QLineEdit>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class VNLLCDDisplayTextActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kTextCheckBoxTag = 2;
    static constexpr int kTextFieldTag = 3;

    explicit VNLLCDDisplayTextActionEditorView(InspectorController& inspector,
                                               QWidget* parent = nullptr);

    std::int64_t actionType() const override;
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    QCheckBox* textCheckBox() const { return textCheckBox_; }
    QLineEdit* textField() const { return textField_; }

  private:
    QCheckBox* textCheckBox_;
    QLineEdit* textField_;
};

}  // namespace vnl::inspector
