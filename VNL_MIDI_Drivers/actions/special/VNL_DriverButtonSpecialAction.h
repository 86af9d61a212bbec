#pragma once
// A button's special action. Modes "Layer 1 Selector" to "Layer 4 Selector"
// select that layer of the keyset when pressed and light the button of the
// selected layer; the other modes are the base's.

#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"

class VNL_DriverButtonSpecialAction final : public VNL_DriverSpecialAction {
  public:
    // A layer selector joins its keyset's selectors for its whole life.
    VNL_DriverButtonSpecialAction(const vnl::plist::Dict& dictionary,
                                  VNL_DriverControl* owningControl);
    ~VNL_DriverButtonSpecialAction() override;

    std::uint32_t ActionType() const override { return 0x105; }
    bool ExecuteMode(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    // Lights this selector when it selects the given layer and darkens it
    // otherwise; only the button on the keyset's selected layer shows.
    void DisplayForCurrentLayer(std::uint32_t layer);

    bool IsLayerSelector() const;

  private:
    std::uint32_t SelectedLayer() const;

    VNL_DriverKeyset* selectorKeyset_;
};
