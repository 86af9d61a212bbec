#pragma once
// Questions and commands for the background agent, which alone can see and
// touch other applications' windows and accessibility elements. Mouse actions
// ask where a window or the pointer is; built-in procedures read and set the
// video editor's controls; keysets have the agent watch the editor. Every
// question may go unanswered (no agent, or too late): it is then false and
// its out values stay as they were.

#include <cstdint>
#include <span>
#include <string_view>

#include "VNLCommon/VNL_Driver_TargetWindowInfo.h"
#include "VNL_MIDI_Drivers/services/WindowSize.h"
#include "platform/events/Point.h"

class AgentRequests {
  public:
    virtual ~AgentRequests() = default;

    virtual bool RequestGlobalMouse(vnl::events::Point& point) = 0;
    virtual bool RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                                     vnl::events::Point& point,
                                                     WindowSize& size) = 0;
    // The first of the targets that has a window; its index in index.
    virtual bool RequestPositionAndSizeForTargetWindow(
        std::span<const vnl::common::VNL_Driver_TargetWindowInfo> targets, std::uint32_t& index,
        vnl::events::Point& point, WindowSize& size) = 0;

    // Accessibility elements of the editor, by the identifiers the agent knows.
    virtual bool RequestValueOfElementWithID(std::uint32_t element, std::int32_t& value) = 0;
    virtual bool SetIntValueAsStringOfElementWithID(std::uint32_t element, std::int32_t value) = 0;
    virtual bool RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index) = 0;
    virtual bool RequestSetValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t index) = 0;
    virtual bool RequestPositionOfElementWithID(std::uint32_t element,
                                                vnl::events::Point& point) = 0;
    virtual bool RequestParentPositionOfElementWithID(std::uint32_t element,
                                                      vnl::events::Point& point) = 0;
    virtual bool RequestPressAXButtonWithID(std::uint32_t element) = 0;
    // Has the agent find the element again the next time it is asked for;
    // whether it was sent.
    virtual bool BuildPathToElementWithID(std::uint32_t element) = 0;

    // Watching the editor's clip selection and playhead timecode, for the
    // displays that follow them; whether it was sent.
    virtual bool RequestActivateFCPX(bool reset, bool observeTimecode,
                                     bool observeClipSelection) = 0;
    virtual bool RequestStopObserving() = 0;
};
