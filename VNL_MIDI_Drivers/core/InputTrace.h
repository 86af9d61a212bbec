#pragma once
// A trace of the driver's input road, for a user who wants to see what the
// unit's controls do: each decoded message (group, control, value, axis), what
// was not recognised, and which control and action ran. Off unless the
// environment variable VNL_TRACE_INPUT is 1 when the driver starts; then its
// lines go to the log at LOG_INFO, at most kLinesPerSecond a second.

#include <cstdint>

#include "VNL_MIDI_Drivers/core/ControlEvent.h"
#include "platform/log/SiteLimiter.h"

class VNL_DriverControl;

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
    void Decoded(const ControlEvent& event);
    void Unrecognised(const std::uint8_t* bytes, std::uint32_t length);
    void ToEditor();
    void NoControl();
    void Runs(const VNL_DriverControl& control);

  private:
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool on_;
    vnl::log::SiteLimiter limit_{kLinesPerSecond};
};
