#pragma once
// The emulation pane of the jog wheel: the wheel plays the emulated surface's
// jog wheel; in emulation mode C (the HUI protocol) with a speed of its own.

#include <QCheckBox>
#include <QSlider>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class VNLEmulationJogActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kEmulationCheckBoxTag = 0;
    static constexpr int kSpeedSliderTag = 5;
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 10;

    explicit VNLEmulationJogActionEditorView(InspectorController& inspector,
                                             QWidget* parent = nullptr);

    std::int64_t actionType() const override;
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    QCheckBox* emulationCheckBox() const { return emulationCheckBox_; }
    QWidget* modeCControlContainer() const { return modeCControlContainer_; }
    QSlider* modeCSpeedSlider() const { return modeCSpeedSlider_; }

  private:
    bool emulatesModeC() const;
    std::unique_ptr<app::VNLAction> makeNewEmulationAction() const;

    QCheckBox* emulationCheckBox_;
    QWidget* modeCControlContainer_;
    QSlider* modeCSpeedSlider_;
    shell::NotificationCenter::Observation emulationObservation_;
};

}  // namespace vnl::inspector
