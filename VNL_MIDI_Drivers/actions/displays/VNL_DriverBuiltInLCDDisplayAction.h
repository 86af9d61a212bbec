#pragma once
// An LCD display that shows the name of the clip selected in the video
// editor's timeline, as the agent observes it ("Proc" 0x300). Until the
// first name arrives it shows "----".

#include <string_view>

#include "VNL_MIDI_Drivers/actions/displays/BuiltInEditorDisplayAction.h"

class VNL_DriverBuiltInLCDDisplayAction : public BuiltInEditorDisplayAction {
  public:
    static constexpr std::uint32_t kActionType = 0x100008;
    static constexpr std::uint32_t kClipNameProcedure = 0x300;
    static constexpr char kInitialText[] = "----";

    VNL_DriverBuiltInLCDDisplayAction(const vnl::plist::Dict& dictionary,
                                      VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }

    // The model's clip-name displays.
    static EditorDisplayRegistry& Registry(VNL_DriverModelData& model);
    // A new clip name from the agent: every clip-name display of the model
    // shows it.
    static void SelectedClipChanged(VNL_DriverModelData& model, std::string_view text);
};
