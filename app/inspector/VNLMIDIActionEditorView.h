#pragma once
// The MIDI pane of one control kind: no action, native MIDI, or a custom
// message of one to three bytes built from a command, a channel and up to two
// data bytes, each of which may follow the control's value (stored as 0xF1).
// A trackball has one message per axis; an axis choice picks it.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <array>
#include <cstdint>
#include <span>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class VNLMIDIActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    // Widget tags (the field/stepper pairs are one spin box each here).
    static constexpr int kModeRadiosTag = 0;
    static constexpr int kCommandTag = 1;
    static constexpr int kChannelTag = 2;
    static constexpr int kData1Tag = 4;
    static constexpr int kFollows1Tag = 6;
    static constexpr int kData2Tag = 7;
    static constexpr int kFollows2Tag = 9;
    static constexpr int kAxisRadiosTag = 10;
    static constexpr int kNoMode = 0;
    static constexpr int kNativeMode = 1;
    static constexpr int kCustomMode = 2;
    static constexpr int kMinChannel = 1;
    static constexpr int kMaxChannel = 16;
    static constexpr int kMaxData = 127;

    // `type` is the MIDI type code of the kind (0x104 ... 0x504).
    VNLMIDIActionEditorView(InspectorController& inspector, std::int64_t type,
                            QWidget* parent = nullptr);

    std::int64_t actionType() const override { return type_; }
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;
    void handleCurrentAxisRadios(int axis);

    QButtonGroup* modeRadios() const { return modeRadios_; }
    QComboBox* commandTypePopup() const { return commandTypePopup_; }
    QSpinBox* channelField() const { return channelField_; }
    QSpinBox* data1Field() const { return data1Field_; }
    QSpinBox* data2Field() const { return data2Field_; }
    QCheckBox* followsValue1Check() const { return followsValue1Check_; }
    QCheckBox* followsValue2Check() const { return followsValue2Check_; }
    QWidget* customMIDIControls() const { return customMIDIControls_; }
    QWidget* allChannelControls() const { return allChannelControls_; }
    QWidget* data2Controls() const { return data2Controls_; }
    QButtonGroup* currentAxisRadios() const { return currentAxisRadios_; }
    std::int64_t currentAxis() const { return currentAxis_; }

  private:
    using Message = std::array<std::uint8_t, 4>;

    // Each leaves the result in the container (none for "no action").
    void handleMIDIModeChange(int mode);
    void makeNativeMIDIAction();
    void makeCustomMIDIAction();
    std::unique_ptr<app::VNLAction> makeNewMIDIAction(std::uint32_t mode,
                                                      std::span<const std::uint8_t> message) const;
    // The message the widgets describe; its size.
    std::size_t customMessage(Message& message) const;
    std::size_t getCustomMessage(Message& message, const app::VNLAction& action) const;
    void displayCustomMIDIEditors(const app::VNLAction& action);
    void setChannelEditorsValue(std::uint64_t value);
    void setDataEditorsValue(QSpinBox* field, QCheckBox* follows, std::uint64_t value);
    void selectCommand(int tag);
    bool isFourWay() const;

    const std::int64_t type_;
    std::int64_t currentAxis_ = 0;
    QButtonGroup* modeRadios_;
    QComboBox* commandTypePopup_;
    QSpinBox* channelField_;
    QSpinBox* data1Field_;
    QCheckBox* followsValue1Check_;
    QSpinBox* data2Field_;
    QCheckBox* followsValue2Check_;
    QWidget* customMIDIControls_;
    QWidget* allChannelControls_;
    QWidget* data2Controls_;
    QButtonGroup* currentAxisRadios_ = nullptr;
};

}  // namespace vnl::inspector
