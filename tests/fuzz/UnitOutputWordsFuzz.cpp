// What the unit simulator receives from a driver, framed and told in words:
// any bytes give one short line of printable words a message, never a control
// character that would break the simulator's log into forged lines.

#include <array>

#include "VNL_MIDI_Drivers/core/driver/input/MIDIInputFramer.h"
#include "tests/fuzz/FuzzInput.h"
#include "tools/unit_simulator/UnitOutputWords.h"

namespace {

constexpr char kFirstPrintable = 0x20;
constexpr char kDelete = 0x7F;
// Room for the longest name and a whole display line.
constexpr std::size_t kLongestWords = 160;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vnl::tools::UnitOutputWords words;
    MIDIInputFramer framer;
    std::array<std::uint8_t, MIDIInputFramer::kMaxMessageLength> frame{};
    const std::uint8_t* cursor = data;
    while (cursor != data + size) {
        const std::uint32_t length = framer.Next(cursor, data + size, frame.data());
        if (length == 0) {
            continue;
        }
        const std::string said = words.describe(frame.data(), length);
        vnl::fuzz::require(!said.empty() && said.size() <= kLongestWords);
        for (char c : said) {
            vnl::fuzz::require(c >= kFirstPrintable && c != kDelete);
        }
    }
    return 0;
}
