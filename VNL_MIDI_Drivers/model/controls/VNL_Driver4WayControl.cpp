/*
 * Drives a trackball's lamp alongside its movement. Colour and brightness are stored as fields and
 * read from the archive when present. They reach the unit as messages that the driver constants
 * build into a fixed buffer. Display sends both, while each setter sends only its own. A
 * precomputed table maps a sensitivity to a time interval.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"

#include <algorithm>
#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"
#include "platform/plist/Value.h"

namespace {

// The buffer's size and the capacity handed to each message builder.
constexpr std::uint32_t kLampMessageSize = 64;

}  // namespace

VNL_Driver4WayControl::VNL_Driver4WayControl(std::uint32_t type, ControlName name,
                                             const ControlPlace& place)
    : VNL_DriverContinuousControl(type, std::move(name), place) {}

VNL_Driver4WayControl::VNL_Driver4WayControl(const vnl::plist::Dict& dictionary,
                                             const ControlPlace& place)
    : VNL_DriverContinuousControl(dictionary, place) {
    // Either key may be missing; the field then keeps its default, colour 0 or brightness 10.
    if (const auto colour = dictionary.uint32(vnl::common::VNL_Key_Color)) {
        colour_ = *colour;
    }
    if (const auto brightness = dictionary.uint32(vnl::common::VNL_Key_Brightness)) {
        brightness_ = *brightness;
    }
}

// The brightness message is built with the capacity the colour message left.
void VNL_Driver4WayControl::Display() {
    std::uint32_t length = kLampMessageSize;
    SendLamp(true, length);
    SendLamp(false, length);
}

void VNL_Driver4WayControl::SetColor(std::uint32_t colour, bool send) {
    colour_ = colour;
    if (send) {
        // Each setter starts from the full capacity, unlike Display's second message.
        std::uint32_t length = kLampMessageSize;
        SendLamp(true, length);
    }
}

void VNL_Driver4WayControl::SetBrightness(std::uint32_t brightness, bool send) {
    brightness_ = brightness;
    if (send) {
        std::uint32_t length = kLampMessageSize;
        SendLamp(false, length);
    }
}

void VNL_Driver4WayControl::SendLamp(bool colour, std::uint32_t& length) {
    VNL_Driver_Constants* constants = DriverConstants();
    UnitOutput* unit = UnitOut();
    // Without driver constants or a unit output nothing is sent and length is left unchanged.
    if (!constants || !unit) {
        return;
    }
    std::array<std::uint8_t, kLampMessageSize> buffer{};
    const bool built =
        colour
            ? constants->GetTrackballColorMessage(index_, colour_, buffer.data(), length)
            : constants->GetTrackballBrightnessMessage(index_, brightness_, buffer.data(), length);
    // A failed build or a zero-length message queues nothing; otherwise the unit gets exactly
    // length bytes of the buffer.
    if (built && length != 0) {
        unit->QueueToUnit(buffer.data(), length);
    }
}

// 1/60 + (1/3 - 1/60) * ((100 - s) / 100)^2, to six significant digits.
const std::array<double, 101> VNL_Driver4WayControl::k4WayControlSensitivityIntervals = {
    0.333333,  0.327032,  0.320793,  0.314618,  0.308507,  0.302458,  0.296473,  0.290552,
    0.284693,  0.278898,  0.273167,  0.267498,  0.261893,  0.256352,  0.250873,  0.245458,
    0.240107,  0.234818,  0.229593,  0.224432,  0.219333,  0.214298,  0.209327,  0.204418,
    0.199573,  0.194792,  0.190073,  0.185418,  0.180827,  0.176298,  0.171833,  0.167432,
    0.163093,  0.158818,  0.154607,  0.150458,  0.146373,  0.142352,  0.138393,  0.134498,
    0.130667,  0.126898,  0.123193,  0.119552,  0.115973,  0.112458,  0.109007,  0.105618,
    0.102293,  0.0990317, 0.0958333, 0.0926983, 0.0896267, 0.0866183, 0.0836733, 0.0807917,
    0.0779733, 0.0752183, 0.0725267, 0.0698983, 0.0673333, 0.0648317, 0.0623933, 0.0600183,
    0.0577067, 0.0554583, 0.0532733, 0.0511517, 0.0490933, 0.0470983, 0.0451667, 0.0432983,
    0.0414933, 0.0397517, 0.0380733, 0.0364583, 0.0349067, 0.0334183, 0.0319933, 0.0306317,
    0.0293333, 0.0280983, 0.0269267, 0.0258183, 0.0247733, 0.0237917, 0.0228733, 0.0220183,
    0.0212267, 0.0204983, 0.0198333, 0.0192317, 0.0186933, 0.0182183, 0.0178067, 0.0174583,
    0.0171733, 0.0169517, 0.0167933, 0.0166983, 0.0166667,
};

// Example: sensitivity 50 gives 1/60 + (1/3 - 1/60) * 0.25, about 0.0958 s, entry 50; any value
// above 100, such as 250, is clamped to entry 100, 0.0166667 s.
double VNL_Driver4WayControl::TimeIntervalFromSensitivity(std::uint32_t sensitivity) {
    const std::size_t last = k4WayControlSensitivityIntervals.size() - 1;
    return k4WayControlSensitivityIntervals[std::min<std::size_t>(sensitivity, last)];
}
