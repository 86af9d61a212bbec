#pragma once
// Controls the unit moved before the stored model was installed and the
// front application's keyset chosen, kept in the order they came so that
// each runs once they are, from the keyset of the application in front.
// Bounded: a message beyond kMaxMessages is dropped, counted and told in
// limited lines, and so is what still waits when the driver stops.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"
#include "VNL_MIDI_Drivers/core/driver/input/MIDIInputFramer.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

class HeldUnitInput {
  public:
    // Several seconds of a trackball rolled at full speed before the model is
    // there; every press and release of that time fits many times over.
    static constexpr std::size_t kMaxMessages = 1024;

    struct Message {
        ControlEvent event;
        std::array<std::uint8_t, MIDIInputFramer::kMaxMessageLength> bytes{};
        std::uint32_t length = 0;
    };

    HeldUnitInput() = default;
    // Counts what never ran.
    ~HeldUnitInput();
    HeldUnitInput(const HeldUnitInput&) = delete;
    HeldUnitInput& operator=(const HeldUnitInput&) = delete;

    // False when the message was dropped.
    bool Hold(const ControlEvent& event, const std::uint8_t* bytes, std::uint32_t length);
    // The oldest message, taken out; none when there is none.
    std::optional<Message> TakeOldest();
    // Gives up everything held, counted for the reason (plain words).
    void DropAll(std::string_view why);

    std::size_t Count() const { return messages_.size(); }
    std::uint64_t Dropped() const { return dropped_.total(); }

  private:
    std::deque<Message> messages_;
    vnl::log::DropReport dropped_{LOG_WARNING, "input from the unit", "control message(s)"};
};
