#pragma once
// The driver's central object: one per driver, built when the driver starts,
// reachable through IOProcessor(). It takes the bytes read from the unit, the
// MIDI that applications send to the driver, and writes feedback to the unit.
// It is a master-timer client with a 25 ms interval, registered for its whole
// life.
//
// This class holds the roads the driver runtime uses; framing, dispatch, the
// model and the messenger build on it.

#include <cstddef>
#include <cstdint>

#include "VNL_MIDI_Drivers/core/VNLMasterTimerAutoClient.h"

namespace vnl::midi {
class PacketList;
}

class VNL_IOProcessor : public VNLMasterTimerAutoClient {
  public:
    static constexpr double kTimerInterval = 0.025;

    VNL_IOProcessor();
    ~VNL_IOProcessor() override;

    // The one I/O processor, or null before the driver started.
    static VNL_IOProcessor* IOProcessor();

    void TimerWorkTask(void* information) override;

    // Bytes read from the unit.
    virtual void ProcessInput(const std::uint8_t* bytes, std::size_t length);
    // MIDI from applications, made into bytes for the unit in `out`; the
    // number of bytes written.
    virtual std::uint32_t PreprocessOutput(const vnl::midi::PacketList& packets, std::uint8_t* out,
                                           std::uint32_t capacity);
    // Writes one or more whole MIDI messages to the unit.
    virtual void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length);
    // Tells the application clients that the connection state changed.
    virtual void SendConnectStateMessage();

    // Keyset activation: HUI mode is on for emulation mode C or a Pro Tools
    // keyset, off otherwise.
    virtual void SetHUIMode(bool on) { huiMode_ = on; }
    virtual bool HUIModeActive() { return huiMode_; }
    // Final Cut Pro X observation through the agent (keyset activation).
    virtual void RequestActivateFCPX(bool /*reset*/, bool /*observeTimecode*/,
                                     bool /*observeClipSelection*/) {}
    virtual void RequestStopObserving() {}
    // Releases the keys held by button key sequences (the termination queue)
    // before a keyset switch.
    virtual void RunTerminator() {}
    // Whether the owner keyset's application runs (front-application observer).
    virtual bool IsAplicationRunning(const char* /*bundleIdentifier*/,
                                     std::uint32_t /*signature*/) {
        return false;
    }

  private:
    static VNL_IOProcessor* sSelf;
    bool huiMode_ = false;
};
