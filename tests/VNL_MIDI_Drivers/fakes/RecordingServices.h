#pragma once
// The driver's services as a test watches them: the editor observations the
// model asks of the agent are written to the test's list of events, in the
// order they come, with the fields of each activation kept beside. Every other
// request goes on to the agent handed over (a messenger on real ports), or,
// without one, goes unanswered as it would without an agent; the end of an
// observation goes on as well, an activation never does.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "VNL_MIDI_Drivers/services/AgentRequests.h"

namespace vnl::driver_fakes {

class RecordingServices : public AgentRequests {
  public:
    explicit RecordingServices(std::vector<std::string>& events) : events_(events) {}

    // The agent that answers the requests not kept here.
    void HandOnTo(AgentRequests* agent) { agent_ = agent; }

    // The video editor's observation asked at a keyset's activation.
    struct Observation {
        bool reset, timecode, clipSelection;
        bool operator==(const Observation&) const = default;
    };

    bool RequestActivateFCPX(bool reset, bool timecode, bool clipSelection) override {
        events_.push_back("observe FCPX");
        observations.push_back({reset, timecode, clipSelection});
        return true;
    }
    bool RequestStopObserving() override {
        events_.push_back("stop observing");
        return agent_ == nullptr || agent_->RequestStopObserving();
    }

    bool RequestGlobalMouse(events::Point& point) override {
        return agent_ && agent_->RequestGlobalMouse(point);
    }
    bool RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                             events::Point& point, WindowSize& size) override {
        return agent_ &&
               agent_->RequestPositionAndSizeForWindowName(windowName, partial, point, size);
    }
    bool RequestPositionAndSizeForTargetWindow(
        std::span<const common::VNL_Driver_TargetWindowInfo> targets, std::uint32_t& index,
        events::Point& point, WindowSize& size) override {
        return agent_ && agent_->RequestPositionAndSizeForTargetWindow(targets, index, point, size);
    }
    bool RequestValueOfElementWithID(std::uint32_t element, std::int32_t& value) override {
        return agent_ && agent_->RequestValueOfElementWithID(element, value);
    }
    bool SetIntValueAsStringOfElementWithID(std::uint32_t element, std::int32_t value) override {
        return agent_ && agent_->SetIntValueAsStringOfElementWithID(element, value);
    }
    bool RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index) override {
        return agent_ && agent_->RequestValueOfRadioGroupWithID(element, index);
    }
    bool RequestSetValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t index) override {
        return agent_ && agent_->RequestSetValueOfRadioGroupWithID(element, index);
    }
    bool RequestPositionOfElementWithID(std::uint32_t element, events::Point& point) override {
        return agent_ && agent_->RequestPositionOfElementWithID(element, point);
    }
    bool RequestParentPositionOfElementWithID(std::uint32_t element,
                                              events::Point& point) override {
        return agent_ && agent_->RequestParentPositionOfElementWithID(element, point);
    }
    bool RequestPressAXButtonWithID(std::uint32_t element) override {
        return agent_ && agent_->RequestPressAXButtonWithID(element);
    }
    bool BuildPathToElementWithID(std::uint32_t element) override {
        return agent_ && agent_->BuildPathToElementWithID(element);
    }

    std::vector<Observation> observations;

  private:
    std::vector<std::string>& events_;
    AgentRequests* agent_ = nullptr;
};

}  // namespace vnl::driver_fakes
