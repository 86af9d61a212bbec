#pragma once
// The emulation pane of the timecode display: the display shows the emulated
// host's timecode display.

#include <QCheckBox>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class VNLTimecodeDisplayEmulationActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kEmulationCheckBoxTag = 1;

    explicit VNLTimecodeDisplayEmulationActionEditorView(InspectorController& inspector,
                                                         QWidget* parent = nullptr);

    std::int64_t actionType() const override;
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    QCheckBox* emulationCheckBox() const { return emulationCheckBox_; }

  private:
    QCheckBox* emulationCheckBox_;
};

}  // namespace vnl::inspector
