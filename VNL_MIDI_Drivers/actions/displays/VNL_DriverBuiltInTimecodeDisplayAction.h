#pragma once
// A timecode display that shows the video editor's playhead timecode, as
// the agent observes it ("Proc" 0x301). Until the first timecode arrives it
// shows "01:00:00:00".

#include <string_view>

#include "VNL_MIDI_Drivers/actions/displays/BuiltInEditorDisplayAction.h"

class VNL_DriverBuiltInTimecodeDisplayAction : public BuiltInEditorDisplayAction {
  public:
    static constexpr std::uint32_t kActionType = 0x100208;
    static constexpr std::uint32_t kTimecodeProcedure = 0x301;
    static constexpr char kInitialText[] = "01:00:00:00";

    VNL_DriverBuiltInTimecodeDisplayAction(const vnl::plist::Dict& dictionary,
                                           VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }

    // The model's timecode displays.
    static EditorDisplayRegistry& Registry(VNL_DriverModelData& model);
    // A new playhead timecode from the agent: every timecode display of the
    // model shows it.
    static void TimecodeChanged(VNL_DriverModelData& model, std::string_view text);
};
