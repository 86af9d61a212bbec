#pragma once
// A trace of the driver's input road, for a user who wants to see why a press
// did what it did: each decoded message (the unit, the control's name and
// address, its value), the unit's identity reply, what was not recognised,
// and which keyset, layer and kind of action ran. Off unless the environment
// variable VNL_TRACE_INPUT is 1 when the driver starts; then its lines go to
// the log at LOG_INFO, at most kLinesPerSecond a second.

#include <cstdint>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"
#include "platform/log/SiteLimiter.h"

class VNL_DriverControl;
class VNL_DriverModelData;

class InputTrace {
  public:
    static constexpr char kEnvironmentVariable[] = "VNL_TRACE_INPUT";
    static constexpr unsigned kLinesPerSecond = 200;
    // Bytes of an unrecognised message shown in its line.
    static constexpr std::uint32_t kShownBytes = 16;

    // On when the environment says so.
    InputTrace();
    explicit InputTrace(bool on) : on_(on) {}

    bool On() const { return on_; }
    // Names the control at the event's address in the model's selected
    // layer, when there is one.
    void Decoded(const char* unit, const ControlEvent& event, const VNL_DriverModelData* model);
    void IdentityReply(const std::uint8_t* bytes, std::uint32_t length);
    void Unrecognised(const std::uint8_t* bytes, std::uint32_t length);
    void ToEditor();
    void NoControl(const VNL_DriverModelData& model);
    // eventsGoNowhere: the session's events backend reaches nothing;
    // undelivered: the action's events that reached no application. An
    // action that types or clicks is then not said to run.
    void Runs(const VNL_DriverModelData& model, const VNL_DriverControl& control,
              bool eventsGoNowhere = false, std::uint64_t undelivered = 0);

    // What an action type does, in words ("key sequence", "MIDI" ...).
    static const char* ActionKind(std::uint32_t actionType);

  private:
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool on_;
    vnl::log::SiteLimiter limit_{kLinesPerSecond};
};
