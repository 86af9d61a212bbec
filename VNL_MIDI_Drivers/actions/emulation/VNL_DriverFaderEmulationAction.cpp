/*
 * Sends a fader's position to the host as a 14-bit pitch bend on its channel, and turns the host's
 * pitch bend back into a position for the unit. The byte layout depends on which stand-alone units
 * the connected unit reports, read through StandaloneUnits on every call. It also depends on
 * finalCutPro_: for such keysets both directions go through a 256-entry curve built at compile
 * time from step tables. GetInputMessage and MapTesselValueToFCPValue cover the outgoing side.
 * UnmapMessage, MapFCPValueToTesselValue and PickClosest cover the incoming side.
 */
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverFaderEmulationAction.h"

#include <algorithm>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"

namespace {

using Action = VNL_DriverFaderEmulationAction;

constexpr std::uint32_t kDataMask = 0x7F;
constexpr unsigned kHighShift = 7;
constexpr std::size_t kPitchBendLength = 3;
// Top positions of an attached fader (seven bits) and a stand-alone one (eight bits).
constexpr std::uint32_t kAttachedTop = 127;
constexpr std::uint32_t kStandaloneTop = 255;
// An 8-bit position spread over 14 bits: the position in the high eight, its
// top six bits repeated below, so 0 gives 0 and 255 gives 16383.
constexpr unsigned kStandaloneShift = 6;
constexpr unsigned kStandaloneRepeatShift = 2;
// Rounding bits of a host value read back into 7 and 8 bits.
constexpr std::uint32_t kAttachedRound = 0x40;
constexpr std::uint32_t kStandaloneRound = 0x20;

// Final Cut Pro's curve, in steps from one position to the next.
constexpr std::size_t kFirstRaised = 7;  // positions below give 0
// The curve value at position 7. kLowSteps then fill positions 8 to 32, kStepInto33 fills position
// 33, and kSteps33To40 fills positions 34 to 40.
constexpr std::uint32_t kFirstRaisedValue = 198;
constexpr std::array<std::uint32_t, 25> kLowSteps{27, 23, 20, 17, 14, 12, 10, 9, 8, 7, 6, 6, 5,
                                                  5,  5,  4,  4,  4,  4,  4,  3, 3, 3, 3, 3};
constexpr std::uint32_t kStepInto33 = 56;
constexpr std::array<std::uint32_t, 7> kSteps33To40{119, 115, 111, 108, 106, 104, 100};
// From 40 on: runs of one step size, with `longer` steps of one more spread
// evenly over the run.
struct Run {
    std::size_t to;
    std::uint32_t step;
    std::uint32_t longer;
};
// Each run starts where the previous table ended and fills up to position `to`. The last run ends
// at 255, the final entry.
constexpr std::array<Run, 4> kRuns{Run{128, 81, 29}, Run{178, 81, 18}, Run{254, 51, 4},
                                   Run{255, 52, 0}};

// Entries below 7 stay 0 from the value-initialised array. `at` is always the last filled
// position, so each step writes the next one.
constexpr Action::ValueMap BuildValueMap() {
    Action::ValueMap map{};
    std::size_t at = kFirstRaised;
    map[at] = kFirstRaisedValue;
    for (std::uint32_t step : kLowSteps) {
        map[at + 1] = map[at] + step;
        ++at;
    }
    map[at + 1] = map[at] + kStepInto33;
    ++at;
    for (std::uint32_t step : kSteps33To40) {
        map[at + 1] = map[at] + step;
        ++at;
    }
    for (const Run& run : kRuns) {
        const std::size_t from = at;
        const std::size_t count = run.to - from;
        for (std::size_t i = 0; i < count; ++i) {
            // Integer division spreads `longer` over the run so that the extras add up to exactly
            // `longer`. In the run from 40 to 128 (88 steps, 29 longer), the first three steps get
            // 0 and the fourth gets 1. So 41 is 1307, and 44 is 82 above 43.
            const std::uint32_t extra =
                static_cast<std::uint32_t>((i + 1) * run.longer / count - i * run.longer / count);
            map[at + 1] = map[at] + run.step + extra;
            ++at;
        }
    }
    return map;
}

// Splits each curve value into pitch-bend data bytes: 8383 at position 128 gives low 63 and high
// 65.
constexpr Action::ByteMap BuildByteMap(const Action::ValueMap& values) {
    Action::ByteMap bytes{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        bytes[i] = {static_cast<std::uint8_t>(values[i] & kDataMask),
                    static_cast<std::uint8_t>((values[i] >> kHighShift) & kDataMask)};
    }
    return bytes;
}

constexpr Action::ValueMap kValueMap = BuildValueMap();
// These checks pin the curve's ends and table boundaries at compile time, so an edited step table
// that shifts them fails the build.
static_assert(kValueMap[6] == 0 && kValueMap[7] == 198 && kValueMap[8] == 225);
static_assert(kValueMap[32] == 407 && kValueMap[33] == 463);
static_assert(kValueMap[40] == 1226 && kValueMap[41] == 1307);
static_assert(kValueMap[128] == 8383 && kValueMap[178] == 12451);
static_assert(kValueMap[254] == 16331 && kValueMap[255] == 16383);

}  // namespace

const Action::ValueMap Action::kFCPToKDSAFaderValMapping = kValueMap;
const Action::ByteMap Action::kKDSAToFCPFaderValMapping = BuildByteMap(kValueMap);

VNL_DriverFaderEmulationAction::VNL_DriverFaderEmulationAction(const vnl::plist::Dict& dictionary,
                                                               VNL_DriverControl* owningControl)
    : VNL_DriverEmulationAction(dictionary, owningControl) {
    const VNL_DriverKeyset* keyset = OwningKeyset();
    // Set before the early return, so it holds even when no emulated control is named.
    finalCutPro_ = keyset && keyset->Signature() == kFinalCutProSignature;
    if (!NamesEmulatedControl()) {
        return;
    }
    // The channel index is capped at 8, so the status byte never goes past kPitchBend | 8.
    SetEmulatedControlIndex(std::min(EmulatedControlIndex(), kMaxFaderChannel));
    status_ = static_cast<std::uint8_t>(kPitchBend | EmulatedControlIndex());
    SetRespondsToMIDI(true);
}

VNL_DriverFaderEmulationAction::Standalone VNL_DriverFaderEmulationAction::StandaloneUnits() const {
    const ConnectedUnit* unit = Unit();
    if (!unit) {
        // No connected unit counts as attached: all three flags are false.
        return {};
    }
    return {unit->StandaloneKD(), unit->StandaloneKDW(), unit->StandaloneKDW2()};
}

std::uint32_t VNL_DriverFaderEmulationAction::GetInputMessage(ControlAxis, std::int32_t value,
                                                              std::span<std::uint8_t> buffer) {
    const Standalone standalone = StandaloneUnits();
    // Only the low eight bits of value are used as the position.
    const auto position = static_cast<std::uint32_t>(value) & 0xFF;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (standalone.any()) {
        // Stand-alone: 255 gives 16383 (bytes 127, 127) and 128 gives 8224 (bytes 32, 64).
        const std::uint32_t wide =
            (position << kStandaloneShift) | (position >> kStandaloneRepeatShift);
        low = static_cast<std::uint8_t>(wide & kDataMask);
        high = static_cast<std::uint8_t>((wide >> kHighShift) & kDataMask);
    } else {
        // Attached: the same seven bits go in both bytes, so 127 gives 16383 and 64 gives 8256.
        low = high = static_cast<std::uint8_t>(value & kDataMask);
    }
    // The curve replaces these bytes for finalCutPro_ keysets unless a stand-alone KD or KDW is
    // present, so only an attached fader or a KDW2 uses it.
    if (finalCutPro_ && !standalone.kd && !standalone.kdw) {
        MapTesselValueToFCPValue(position, low, high);
    }
    // Four bytes are copied to the start of buffer, which must hold at least four.
    const std::array<std::uint8_t, 4> message{kPitchBendFlag, status_, low, high};
    std::copy(message.begin(), message.end(), buffer.begin());
    return message.size();
}

void VNL_DriverFaderEmulationAction::MapTesselValueToFCPValue(std::uint32_t value,
                                                              std::uint8_t& low,
                                                              std::uint8_t& high) const {
    // An attached position from 0 to 127 is doubled onto the 256-entry table: 64 reads entry 128
    // (bytes 63, 65) and 127 reads entry 254 (16331). A stand-alone position indexes the table
    // directly.
    const std::size_t index = StandaloneUnits().any() ? (value & 0xFF) : ((2 * value) & 0xFF);
    low = kKDSAToFCPFaderValMapping[index][0];
    high = kKDSAToFCPFaderValMapping[index][1];
}

std::uint32_t VNL_DriverFaderEmulationAction::PickClosest(std::uint32_t a, std::uint32_t b,
                                                          std::uint32_t value) {
    // Expects map[a] ≤ value ≤ map[b] so that the unsigned differences stay small, and a tie goes
    // to b. For 210, which lies between 198 (position 7) and 225 (position 8), 12 < 15 picks 7.
    return value - kFCPToKDSAFaderValMapping[a] < kFCPToKDSAFaderValMapping[b] - value ? a : b;
}

// The closest position to a value of the curve (its entries rise strictly
// from the first raised position on).
std::uint8_t VNL_DriverFaderEmulationAction::MapFCPValueToTesselValue(std::uint8_t low,
                                                                      std::uint8_t high) const {
    // low is the first data byte and high the second, in the order UnmapMessage passes them.
    const std::uint32_t v = (static_cast<std::uint32_t>(high) << kHighShift) | low;
    std::uint32_t r = 0;
    // Values below 198 (position 7) map to 0, and values above 16331 (position 254) map to 255. So
    // the search below always lands inside the table.
    if (v < kFCPToKDSAFaderValMapping[kFirstRaised]) {
        r = 0;
    } else if (v > kFCPToKDSAFaderValMapping[kPositions - 2]) {
        r = kStandaloneTop;
    } else {
        // lower_bound gives the first entry not below v. It can only be position 7 when v equals
        // entry 7, so index - 1 never falls below 7.
        const auto found = std::lower_bound(kFCPToKDSAFaderValMapping.begin() + kFirstRaised,
                                            kFCPToKDSAFaderValMapping.end(), v);
        const auto index = static_cast<std::uint32_t>(found - kFCPToKDSAFaderValMapping.begin());
        r = *found == v ? index : PickClosest(index - 1, index, v);
    }
    const Standalone standalone = StandaloneUnits();
    // Only a KD without KDW or KDW2 keeps the 8-bit result. Otherwise the result is halved,
    // rounding up, and capped: 129 gives 65, and 255 gives 128, capped to 127.
    if (standalone.kd && !standalone.kdw && !standalone.kdw2) {
        return static_cast<std::uint8_t>(r);
    }
    return static_cast<std::uint8_t>(std::min((r >> 1) + (r & 1), kAttachedTop));
}

std::uint32_t VNL_DriverFaderEmulationAction::StatusBytes(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) {
        return 0;
    }
    buffer[0] = status_;
    return 1;
}

std::uint32_t VNL_DriverFaderEmulationAction::UnmapMessage(std::span<const std::uint8_t> message,
                                                           std::span<std::uint8_t> out) {
    VNL_DriverLayer* layer = owningControl_ ? owningControl_->Layer() : nullptr;
    const VNL_DriverKeyset* keyset = OwningKeyset();
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    const VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    // Nothing is returned for a message that is not three bytes long, for a missing layer, keyset
    // or driver constants, for a layer other than the keyset's selected one, or for a nonzero
    // touch-sense state on this channel.
    if (message.size() != kPitchBendLength || !layer || !keyset || !constants ||
        layer->LayerIndex() != keyset->SelectedLayerIndex() ||
        constants->TouchSenseStateForChannel(static_cast<std::uint32_t>(EmulatedControlIndex())) !=
            0) {
        return 0;
    }
    const Standalone standalone = StandaloneUnits();
    std::uint32_t value = 0;
    // With no stand-alone unit, finalCutPro_ values go through the curve and come back halved to
    // the range 0 to 127.
    if (finalCutPro_ && !standalone.any()) {
        value = MapFCPValueToTesselValue(message[1], message[2]);
    } else {
        const std::uint32_t v = ((message[2] & kDataMask) << kHighShift) | (message[1] & kDataMask);
        if (standalone.any()) {
            // Eight bits: v >> 6, plus 1 when bit 0x20 is set. So 8191 gives 128, and 16383 gives
            // 256, capped to 255.
            value = std::min((v >> kStandaloneShift) + ((v & kStandaloneRound) ? 1 : 0),
                             kStandaloneTop);
        } else {
            // Seven bits: v >> 7, plus 1 when bit 0x40 is set. So 8191 gives 64, and 16383 gives
            // 128, capped to 127.
            value = std::min((v >> kHighShift) + ((v & kAttachedRound) ? 1 : 0), kAttachedTop);
        }
    }
    return UnmappedMessage(static_cast<std::int32_t>(value), out);
}
