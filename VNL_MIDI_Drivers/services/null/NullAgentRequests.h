/*
 * Every AgentRequests member is given a body that ignores its arguments, so code holding an
 * AgentRequests reference can run and take its no-answer path. No out parameter (point, size,
 * index, value) is ever written here. The class is final, and it keeps no state between calls.
 */
#pragma once
// No agent to ask: every question goes unanswered (false, out values as they
// were) and every command goes nowhere (false: not sent).

#include "VNL_MIDI_Drivers/services/AgentRequests.h"

class NullAgentRequests final : public AgentRequests {
  public:
    bool RequestGlobalMouse(vnl::events::Point&) override { return false; }
    bool RequestPositionAndSizeForWindowName(std::string_view, bool, vnl::events::Point&,
                                             WindowSize&) override {
        return false;
    }
    // Even index is left untouched, so a caller that loops over the targets finds no window for
    // any of them.
    bool RequestPositionAndSizeForTargetWindow(
        std::span<const vnl::common::VNL_Driver_TargetWindowInfo>, std::uint32_t&,
        vnl::events::Point&, WindowSize&) override {
        return false;
    }
    bool RequestValueOfElementWithID(std::uint32_t, std::int32_t&) override { return false; }
    bool SetIntValueAsStringOfElementWithID(std::uint32_t, std::int32_t) override { return false; }
    bool RequestValueOfRadioGroupWithID(std::uint32_t, std::uint32_t&) override { return false; }
    bool RequestSetValueOfRadioGroupWithID(std::uint32_t, std::uint32_t) override { return false; }
    bool RequestPositionOfElementWithID(std::uint32_t, vnl::events::Point&) override {
        return false;
    }
    bool RequestParentPositionOfElementWithID(std::uint32_t, vnl::events::Point&) override {
        return false;
    }
    bool RequestPressAXButtonWithID(std::uint32_t) override { return false; }
    // False means not sent, so the agent is not set to find the element again on a later request.
    bool BuildPathToElementWithID(std::uint32_t) override { return false; }
    bool RequestActivateFCPX(bool, bool, bool) override { return false; }
    bool RequestStopObserving() override { return false; }
};
