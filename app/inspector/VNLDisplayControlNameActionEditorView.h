#pragma once
// The control-name pane of a display: a check box that makes the display show
// the names of the controls it belongs to (encoder names or button names of an
// LCD line; on the 24-channel unit's name line, with the name line's mode).

#include <QButtonGroup>
#include <QCheckBox>
#include <cstdint>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class VNLDisplayControlNameActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kNamesCheckBoxTag = 4;
    static constexpr int kModeRadioGroupTag = 5;

    // `type`: 0x100002 encoder names, 0x100006 button names, 0x101100 the
    // 24-channel unit's name line.
    VNLDisplayControlNameActionEditorView(InspectorController& inspector, std::int64_t type,
                                          QWidget* parent = nullptr);

    std::int64_t actionType() const override { return type_; }
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    QCheckBox* encoderNamesCheckBox() const { return encoderNamesCheckBox_; }
    // Only on the 24-channel unit's pane.
    QButtonGroup* modeRadioGroup() const { return modeRadioGroup_; }

  private:
    std::unique_ptr<app::VNLAction> makeCustomEncoderNameDisplayAction() const;

    const std::int64_t type_;
    QCheckBox* encoderNamesCheckBox_;
    QButtonGroup* modeRadioGroup_ = nullptr;
};

}  // namespace vnl::inspector
