/*
 * Judges each message the relay forwards toward the main unit by whether it would change anything
 * there. Misc switch messages come as a channel-16 control change or as the unit's exclusive 'B'
 * command, and both reach FilterMiscSwitch. That method drops switches the static table marks as
 * not answering MIDI, and repeats of the state remembered for each switch. The exclusive digit and
 * decimal-point writes are compared with remembered byte arrays through StoreChanges. Initialize
 * sets every remembered byte to kUnknownState, and any other message passes.
 */
#include "TesselBackgrounder/CTesselMessageFilter.h"

#include <algorithm>

#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"

namespace {

// Control change on channel 16, the misc switches' channel.
constexpr std::uint8_t kMiscSwitchStatus = 0xBF;
constexpr std::uint8_t kSwitchOnController = 0x12;
constexpr std::uint8_t kSwitchOffController = 0x13;
constexpr std::size_t kControlChangeSize = 3;

// The unit's exclusive messages: F0, manufacturer, unit, command, arguments, F7.
constexpr std::uint8_t kExclusiveStart = 0xF0;
constexpr std::size_t kManufacturerOffset = 1;
constexpr std::size_t kUnitOffset = 2;
constexpr std::size_t kCommandOffset = 3;
constexpr std::size_t kArgumentOffset = 4;
// Five bytes of frame: F0, manufacturer, unit, command and the final byte. For example F0,
// manufacturer, unit, 'B', 5, 1, F7 is 7 bytes, so 7 − 5 = 2 arguments.
constexpr std::size_t kExclusiveFrameSize = kArgumentOffset + 1;  // header and F7

enum Command : std::uint8_t {
    kMiscSwitch = 'B',
    kWriteDigits = 'I',
    kWriteDecimalPoints = 'J',
};
constexpr std::size_t kMiscSwitchArguments = 2;  // switch number, state

// Ranges are inclusive, so {0, 7} marks eight switches and switch 10 stays false. The last range
// ends at 60, the highest index of the 61-entry table.
constexpr std::array<bool, CTesselMessageFilter::kMiscSwitchCount> MakeRespondsTable() {
    struct Range {
        std::size_t first, last;
    };
    constexpr Range kResponding[] = {{0, 7}, {15, 20}, {25, 29}, {32, 39}, {56, 60}};
    std::array<bool, CTesselMessageFilter::kMiscSwitchCount> table{};
    for (const Range& range : kResponding) {
        for (std::size_t number = range.first; number <= range.last; ++number)
            table[number] = true;
    }
    return table;
}

// Passes when any byte differs from what is remembered; remembers them all.
CMessageFilter::Verdict StoreChanges(std::span<std::uint8_t> remembered,
                                     std::span<const std::uint8_t> bytes) {
    // Callers pass exactly as many bytes as remembered holds, through first(kDigitCount) or
    // first(kDecimalPointCount), so the comparison and the copy stay in range. The copy runs even
    // for a repeat.
    const bool changed = !std::equal(bytes.begin(), bytes.end(), remembered.begin());
    std::copy(bytes.begin(), bytes.end(), remembered.begin());
    return changed ? CMessageFilter::Verdict::Passes : CMessageFilter::Verdict::Repeat;
}

}  // namespace

const std::array<bool, CTesselMessageFilter::kMiscSwitchCount>
    CTesselMessageFilter::sMiscSwitchRespondsToMIDI = MakeRespondsTable();

CTesselMessageFilter::CTesselMessageFilter() {
    Initialize();
}

void CTesselMessageFilter::Initialize() {
    switchStates_.fill(kUnknownState);
    digits_.fill(kUnknownState);
    decimalPoints_.fill(kUnknownState);
}

CMessageFilter::Verdict CTesselMessageFilter::Judge(std::span<const std::uint8_t> message) {
    // The message must be exactly three bytes with controller 0x12 or 0x13. The value byte is the
    // switch number and the controller gives the state, so BF 12 05 becomes FilterMiscSwitch(5,
    // 1). Other control changes fall through to JudgeExclusive, fail its F0 check and pass.
    if (message.size() == kControlChangeSize && message[0] == kMiscSwitchStatus &&
        (message[1] == kSwitchOnController || message[1] == kSwitchOffController)) {
        return FilterMiscSwitch(message[2], message[1] == kSwitchOnController ? 1 : 0);
    }
    return JudgeExclusive(message);
}

// The unit's own exclusive commands; a message too short for its command
// passes as it is.
CMessageFilter::Verdict CTesselMessageFilter::JudgeExclusive(
    std::span<const std::uint8_t> message) {
    if (message.size() <= kCommandOffset || message[0] != kExclusiveStart ||
        message[kManufacturerOffset] != VNL_Driver_Constants::kManufacturerID ||
        message[kUnitOffset] != vnl::common::Byte(vnl::common::UnitId::MainUnit)) {
        return Verdict::Passes;
    }
    // The last byte is left out of the arguments without being checked. A four-byte message,
    // header and command only, gets zero arguments, and subspan(4, 0) is still valid at the end of
    // the span.
    const std::size_t argumentCount =
        message.size() >= kExclusiveFrameSize ? message.size() - kExclusiveFrameSize : 0;
    const auto arguments = message.subspan(kArgumentOffset, argumentCount);
    switch (message[kCommandOffset]) {
        case kMiscSwitch:
            return arguments.size() < kMiscSwitchArguments
                       ? Verdict::Passes
                       : FilterMiscSwitch(arguments[0], arguments[1]);
        case kWriteDigits:
            // Only the first eight arguments are compared and remembered; a longer message still
            // passes whole.
            return arguments.size() < kDigitCount
                       ? Verdict::Passes
                       : FilterWriteDigitsCommand(arguments.first(kDigitCount));
        case kWriteDecimalPoints:
            return arguments.size() < kDecimalPointCount
                       ? Verdict::Passes
                       : FilterWriteDPCommand(arguments.first(kDecimalPointCount));
        default:
            return Verdict::Passes;
    }
}

CMessageFilter::Verdict CTesselMessageFilter::FilterMiscSwitch(std::uint8_t number,
                                                               std::uint8_t state) {
    // A control change's value byte can reach 127, past the 61 remembered switches.
    if (number >= kMiscSwitchCount)
        return Verdict::Passes;  // no remembered state for it
    // Checked before any state is stored, so a switch that does not answer MIDI never changes
    // switchStates_.
    if (!sMiscSwitchRespondsToMIDI[number])
        return Verdict::Unheard;
    const bool changed = switchStates_[number] != state;
    switchStates_[number] = state;
    return changed ? Verdict::Passes : Verdict::Repeat;
}

CMessageFilter::Verdict CTesselMessageFilter::FilterWriteDigitsCommand(std::span<const std::uint8_t> digits) {
    return StoreChanges(digits_, digits);
}

CMessageFilter::Verdict CTesselMessageFilter::FilterWriteDPCommand(std::span<const std::uint8_t> points) {
    return StoreChanges(decimalPoints_, points);
}
