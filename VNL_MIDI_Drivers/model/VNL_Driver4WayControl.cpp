/*
 * A four-way control's lamp keeps a colour and a brightness, read from the stored dictionary when
 * present. Each is sent as its own message, built by the driver constants into a 64-byte buffer
 * and queued through the I/O processor. Display sends both, and each setter stores its value and
 * sends only its own message when asked.
 */
#include "VNL_MIDI_Drivers/model/VNL_Driver4WayControl.h"

#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/VNL_IOProcessor.h"
#include "platform/plist/Value.h"

namespace {

constexpr std::uint32_t kLampMessageSize = 64;

}  // namespace

VNL_Driver4WayControl::VNL_Driver4WayControl(std::uint32_t type, VNL_DriverControlName name,
                                             VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                             VNL_DriverLayer* layer, std::uint32_t group,
                                             std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(type, std::move(name), model, keyset, layer, group, index,
                                  respondsToMIDI) {}

VNL_Driver4WayControl::VNL_Driver4WayControl(const vnl::plist::Dict& dictionary,
                                             VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                             VNL_DriverLayer* layer, std::uint32_t group,
                                             std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(dictionary, model, keyset, layer, group, index, respondsToMIDI) {
    // A missing key leaves the member at its initial value.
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

// length is in-out: it comes in as the room the builder may use and goes out as the size of the
// built message. With no constants or no processor the call returns before touching length. A
// build that fails or yields 0 bytes sends nothing.
void VNL_Driver4WayControl::SendLamp(bool colour, std::uint32_t& length) {
    VNL_Driver_Constants* constants = DriverConstants();
    VNL_IOProcessor* processor = IOProcessor();
    if (!constants || !processor) {
        return;
    }
    // Zero-filled on each call, so bytes the builder does not write are zero.
    std::array<std::uint8_t, kLampMessageSize> buffer{};
    const bool built =
        colour
            ? constants->GetTrackballColorMessage(index_, colour_, buffer.data(), length)
            : constants->GetTrackballBrightnessMessage(index_, brightness_, buffer.data(), length);
    if (built && length != 0) {
        processor->CustomQueueOutputMessage(buffer.data(), length);
    }
}
