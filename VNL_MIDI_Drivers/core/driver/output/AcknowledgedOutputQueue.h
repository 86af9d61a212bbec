#pragma once
// The road of everything the driver writes to the unit, one whole MIDI message
// at a time. A message the connected unit does not take is dropped; a data
// byte of 80 or above inside a system-exclusive message becomes "?".
//
// An LCD-button unit (KDW, KDW2) is sent screen data one message at a time:
// after one, what follows is held until the unit acknowledges it (F8) or, when
// the unit gives no acknowledgements or one does not come, until the forced
// delay has passed. Held messages beyond kMaxHeldMessages make room by dropping
// the oldest screen data (the oldest message when none is screen data),
// logged: a unit that never acknowledges must not make the queue grow without
// end. The 24-channel unit and the main unit take their messages as they come.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "VNL_MIDI_Drivers/core/driver/output/SQueuedMIDIMessage.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

class DriverContext;
class StandaloneUnit;

class AcknowledgedOutputQueue {
  public:
    // The wait after a screen-data message before the next one goes out
    // without an acknowledgement.
    static constexpr double kForcedAcknowledgementDelay = 0.04;
    static constexpr std::size_t kMaxHeldMessages = 256;

    enum AcknowledgementMode : std::uint32_t {
        kNoFlowControl = 0,
        // The unit acknowledges every screen-data message with F8; one that
        // does not come is given up after the forced delay, as in mode 2.
        kUnitAcknowledges = 1,
        // The unit is not asked to acknowledge; the next message follows after
        // the forced delay (or earlier when an acknowledgement does arrive).
        kTimedRelease = 2,
    };

    // Writes through the context's driver and reads the time of its master
    // timer; `unit` says which unit is connected.
    AcknowledgedOutputQueue(const StandaloneUnit& unit, DriverContext& context);

    // One or more whole messages; a message cut short at the end is dropped.
    void Queue(const std::uint8_t* bytes, std::size_t length);
    // The unit acknowledged: what is held goes out up to the next screen data.
    void Acknowledged();
    // The same when the forced delay has passed since the last screen data.
    void ReleaseIfOverdue();
    // The identified unit's flow control; the first delay starts now.
    void SetAcknowledgementMode(AcknowledgementMode mode);
    // Another unit is connected: held messages go through its filter and flow
    // control again (left as they were, nothing would release them). With
    // forgetWait the wait for an acknowledgement ends first; without it the
    // held messages stay while a wait lasts.
    void UnitChanged(bool forgetWait);

    AcknowledgementMode Mode() const { return ackMode_; }
    bool IsWaiting() const { return waiting_; }
    std::size_t HeldCount() const { return held_.size(); }

  private:
    void OutputOne(const std::uint8_t* bytes, std::uint32_t length);
    bool UnitTakes(const std::uint8_t* bytes, std::uint32_t length) const;
    void FlowControlledWrite(const std::uint8_t* bytes, std::uint32_t length);
    void Hold(const std::uint8_t* bytes, std::uint32_t length);
    bool IsScreenData(const std::uint8_t* bytes, std::uint32_t length) const;
    void Write(const std::uint8_t* bytes, std::uint32_t length);
    double Now() const;

    const StandaloneUnit& unit_;
    DriverContext& context_;
    AcknowledgementMode ackMode_ = kNoFlowControl;
    bool waiting_ = false;
    double lastScreenDataTime_ = 0;
    std::deque<SQueuedMIDIMessage> held_;
    vnl::log::DropReport dropped_{LOG_INFO, "output held for the unit's acknowledgement",
                                  "message(s)"};
};

// The length of the MIDI message at the start of the bytes; 0 when none
// starts there. A system-exclusive message runs to its F7 or to the end.
std::uint32_t MIDIMessageLength(const std::uint8_t* bytes, std::size_t remaining);
