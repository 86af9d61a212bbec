// Conversions between plain MIDI and the flagged stream: every unit a
// conversion writes fits the room it was given, and a reader walking the
// flagged result by its flags stays inside it.

#include <array>

#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/driver/host/UMIDI.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Walks a flagged stream as the output to applications does.
void walkFlagged(const std::uint8_t* flagged, std::uint32_t length) {
    std::uint32_t p = 0;
    while (p < length) {
        const std::uint32_t n = UMIDI::GetLengthForFlag(flagged[p]);
        if (n == 0 || p + 1 + n > length) {
            break;
        }
        p += n + 1;
    }
}

void convertMessage(std::span<const std::uint8_t> bytes, std::uint32_t capacity) {
    VNL_MIDIMessage message;
    message.SetMessage(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::array<std::uint8_t, 2 * VNL_MIDIMessage::kCapacity> out{};
    for (auto convert : {&VNL_MIDIMessage::GetMessageWithFlag,
                         &VNL_MIDIMessage::GetSysexWithFlags}) {
        std::uint32_t length = capacity;
        (message.*convert)(out.data(), length);
        vnl::fuzz::require(length <= capacity);
        walkFlagged(out.data(), length);
    }
    std::uint32_t length = capacity;
    message.GetMessage(out.data(), length);
    vnl::fuzz::require(length <= capacity);
}

void packetizeStream(std::span<const std::uint8_t> bytes, std::uint32_t capacity, bool withFlag) {
    std::array<std::uint8_t, 256> out{};
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::uint32_t written = 0;
        const std::uint32_t need =
            UMIDI::Packetize(bytes.data() + at, static_cast<std::uint32_t>(bytes.size() - at),
                             out.data(), written, capacity, withFlag);
        vnl::fuzz::require(written <= capacity);
        if (withFlag) {
            walkFlagged(out.data(), written);
        }
        at += need == 0 || written == 0 ? 1 : written - (withFlag ? 1 : 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint8_t room = input.byte();
    const bool withFlag = room & 0x80;
    const auto bytes = input.rest();
    // Room of 0 to 255 bytes: below, at and above what a message needs.
    convertMessage(bytes, std::min<std::uint32_t>(room, 2 * VNL_MIDIMessage::kCapacity));
    packetizeStream(bytes, room, withFlag);
    return 0;
}
