#pragma once
// The two-line LCD-button label telling whether the button sends native MIDI
// (mode 1) or emulates (mode 2).

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayAction.h"

namespace vnl::app {

class TesselButtonDisplayMidiEmulationAction final : public VNLDisplayAction {
  public:
    static constexpr std::uint32_t kNativeMIDI = 1;
    static constexpr std::uint32_t kEmulate = 2;

    explicit TesselButtonDisplayMidiEmulationAction(VNLControl* control)
        : VNLDisplayAction(control) {}
    TesselButtonDisplayMidiEmulationAction(VNLControl* control, std::uint32_t mode)
        : VNLDisplayAction(control), mode_(mode) {}
    TesselButtonDisplayMidiEmulationAction(const VNLArchiveReader& archive, VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<TesselButtonDisplayMidiEmulationAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::ButtonDisplayMidiEmulation; }
    std::optional<std::string_view> editorTabID() const override {
        return EditorTab::MidiOrEmulation;
    }
    std::optional<std::string> text() const override;
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;
    std::int64_t getLineCount() const { return 2; }

    std::uint32_t mode() const { return mode_; }
    void setMode(std::uint32_t mode) { mode_ = mode; }

  private:
    // "A" when the owning control's keyset is in emulation mode 1, else "B".
    std::string modeLetter() const;

    std::uint32_t mode_ = 0;
};

}  // namespace vnl::app
