// The I/O processor's roads to the desktop: synthetic events through its event
// poster, requests to the background agent through the driver's messenger,
// and what the agent observes in the video editor. Actions reach them only
// through these operations.

#include "VNL_MIDI_Drivers/actions/VNL_DriverBuiltInLCDDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverBuiltInTimecodeDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_Driver_FCPX_ColorBoardPointCalculator.h"
#include "VNL_MIDI_Drivers/core/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/runtime/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/messaging/VNL_Messenger.h"

// Replacing the poster destroys the previous one, and passing null turns every Post call below
// into a no-op.
void VNL_IOProcessor::SetEventPoster(std::unique_ptr<VNL_EventPoster> poster) {
    eventPoster_ = std::move(poster);
}

// Each Post method forwards to the event poster when one is set and otherwise does nothing, with
// no result that tells the caller the event was lost.
void VNL_IOProcessor::PostKeyEvent(std::uint16_t keyCode, std::uint16_t modifiers, bool down) {
    if (eventPoster_) {
        eventPoster_->PostKeystroke(keyCode, modifiers, down);
    }
}

// Start, continue and end calls make up one mouse gesture, and the caller must keep that order,
// because each call is forwarded on its own with no state kept here.
void VNL_IOProcessor::PostMouseStartEvent(vnl::events::Point point, std::uint16_t modifiers,
                                          bool click) {
    if (eventPoster_) {
        eventPoster_->PostMouseStartEvent(point, modifiers, click);
    }
}

void VNL_IOProcessor::PostMouseContinueEvent(vnl::events::Point point, std::uint16_t modifiers,
                                             bool click) {
    if (eventPoster_) {
        eventPoster_->PostMouseContinueEvent(point, modifiers, click);
    }
}

void VNL_IOProcessor::PostMouseEndEvent(vnl::events::Point point, std::uint16_t modifiers,
                                        bool click) {
    if (eventPoster_) {
        eventPoster_->PostMouseEndEvent(point, modifiers, click);
    }
}

// The amount is passed through unchanged; its sign and units are the poster's to interpret.
void VNL_IOProcessor::PostHorizontalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventPoster_) {
        eventPoster_->PostHorizontalScrollWheelContinueEvent(amount);
    }
}

void VNL_IOProcessor::PostVerticalScrollWheelContinueEvent(std::int32_t amount) {
    if (eventPoster_) {
        eventPoster_->PostVerticalScrollWheelContinueEvent(amount);
    }
}

// Each Request and Set method below looks up the messenger through the context on every call. It
// returns false when there is no messenger as well as when the messenger reports failure, so false
// alone does not tell the two apart. Without a messenger, the out parameters are left as the
// caller had them.
bool VNL_IOProcessor::RequestGlobalMouse(vnl::events::Point& point) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestGlobalMouse(point);
}

bool VNL_IOProcessor::RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                                          vnl::events::Point& point,
                                                          WindowSize& size) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger &&
           messenger->RequestPositionAndSizeForWindowName(windowName, partial, point, size);
}

// targets is only borrowed for the call; index, point and size are passed by reference for the
// messenger to fill.
bool VNL_IOProcessor::RequestPositionAndSizeForTargetWindow(
    std::span<const vnl::common::VNL_Driver_TargetWindowInfo> targets, std::uint32_t& index,
    vnl::events::Point& point, WindowSize& size) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger &&
           messenger->RequestPositionAndSizeForTargetWindow(targets, index, point, size);
}

bool VNL_IOProcessor::RequestValueOfElementWithID(std::uint32_t element, std::int32_t& value) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestValueOfElementWithID(element, value);
}

bool VNL_IOProcessor::RequestStringValueAsIntOfElementWithID(std::uint32_t element,
                                                             std::int32_t& value) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestStringValueAsIntOfElementWithID(element, value);
}

bool VNL_IOProcessor::SetValueOfElementWithID(std::uint32_t element, std::int32_t value) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->SetValueOfElementWithID(element, value);
}

bool VNL_IOProcessor::SetIntValueAsStringOfElementWithID(std::uint32_t element,
                                                         std::int32_t value) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->SetIntValueAsStringOfElementWithID(element, value);
}

bool VNL_IOProcessor::RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestValueOfRadioGroupWithID(element, index);
}

bool VNL_IOProcessor::RequestSetValueOfRadioGroupWithID(std::uint32_t element,
                                                        std::uint32_t index) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestSetValueOfRadioGroupWithID(element, index);
}

bool VNL_IOProcessor::RequestPositionOfElementWithID(std::uint32_t element,
                                                     vnl::events::Point& point) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestPositionOfElementWithID(element, point);
}

bool VNL_IOProcessor::RequestParentPositionOfElementWithID(std::uint32_t element,
                                                           vnl::events::Point& point) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestParentPositionOfElementWithID(element, point);
}

bool VNL_IOProcessor::RequestPressAXButtonWithID(std::uint32_t element) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestPressAXButtonWithID(element);
}

// depth and path are handed on as they are, and text is written only by the messenger.
bool VNL_IOProcessor::RequestStringValueOfElementAtPath(std::uint32_t element, std::uint32_t depth,
                                                        std::span<const std::string> path,
                                                        std::string& text) {
    VNL_Messenger* messenger = context_.Messenger();
    return messenger && messenger->RequestStringValueOfElementAtPath(element, depth, path, text);
}

// The void requests give no sign of success: with no messenger they are dropped silently, so a
// caller cannot rely on the observation or the path build having started.
void VNL_IOProcessor::RequestResetFCPXPaths() {
    if (VNL_Messenger* messenger = context_.Messenger()) {
        messenger->RequestResetFCPXPaths();
    }
}

void VNL_IOProcessor::BuildPathToElementWithID(std::uint32_t element) {
    if (VNL_Messenger* messenger = context_.Messenger()) {
        messenger->BuildPathToElementWithID(element);
    }
}

void VNL_IOProcessor::RequestObserveFCPXClipSelection() {
    if (VNL_Messenger* messenger = context_.Messenger()) {
        messenger->RequestObserveFCPXClipSelection();
    }
}

void VNL_IOProcessor::RequestObserveFCPXTimelineTimecode() {
    if (VNL_Messenger* messenger = context_.Messenger()) {
        messenger->RequestObserveFCPXTimelineTimecode();
    }
}

// Made on first use and kept afterwards, so every caller shares one calculator. It is built with a
// reference to this processor, and the returned reference stays valid as long as colorBoard_ holds
// it.
VNL_Driver_FCPX_ColorBoardPointCalculator& VNL_IOProcessor::ColorBoardCalculator() {
    if (!colorBoard_) {
        colorBoard_ = std::make_unique<VNL_Driver_FCPX_ColorBoardPointCalculator>(*this);
    }
    return *colorBoard_;
}

// Clip changes reported by the agent reach the display action only while a model exists; without
// one they are dropped.
void VNL_IOProcessor::HandleFCPXClipChange(std::string_view clipName) {
    if (model_) {
        VNL_DriverBuiltInLCDDisplayAction::SelectedClipChanged(*model_, clipName);
    }
}

// Same rule as the clip change: without a model the timecode is dropped.
void VNL_IOProcessor::HandleFCPXTimelineTimecodeChange(std::string_view timecode) {
    if (model_) {
        VNL_DriverBuiltInTimecodeDisplayAction::TimecodeChanged(*model_, timecode);
    }
}
