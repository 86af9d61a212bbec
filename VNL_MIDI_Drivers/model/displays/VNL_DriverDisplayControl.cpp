/*
 * Base behaviour for displays. The display action is taken from the generic action after
 * construction, archive read and SetAction. Display sends the action's text, else the default text
 * cut to DefaultTextLength, else a blank of DisplayWidth characters. Text reaches the unit through
 * DisplaySub, which builds one message with the driver constants and queues it. Incoming device
 * display messages and SetDefaultTextToDisplay only change the default text, so callers must
 * redisplay themselves.
 */
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"

#include <algorithm>
#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"

namespace {

// The root default text is 40 spaces; subclasses may replace it.
constexpr std::size_t kRootDefaultTextLength = 40;
// BlankText is capped at 63 characters whatever DisplayWidth reports.
constexpr std::size_t kMaxBlankLine = 63;
constexpr std::uint32_t kActionTextSize = 256;
constexpr std::uint32_t kMessageBufferSize = 128;

// A display sends its state to the unit whatever its place says.
ControlPlace Responding(ControlPlace place) {
    place.respondsToMIDI = true;
    return place;
}

}  // namespace

VNL_DriverDisplayControl::VNL_DriverDisplayControl(std::uint32_t type, ControlName name,
                                                   const ControlPlace& place)
    : VNL_DriverControl(type, std::move(name), Responding(place)),
      defaultText_(kRootDefaultTextLength, ' ') {}

VNL_DriverDisplayControl::VNL_DriverDisplayControl(const vnl::plist::Dict& dictionary,
                                                   const ControlPlace& place)
    : VNL_DriverControl(dictionary, Responding(place)), defaultText_(kRootDefaultTextLength, ' ') {
    TakeDisplayAction();
}

void VNL_DriverDisplayControl::TakeDisplayAction() {
    // Null when there is no action or the action is not a display action. Because it is a
    // non-owning view into action_, it must be retaken whenever action_ changes.
    displayAction_ = dynamic_cast<VNL_DriverDisplayAction*>(action_.get());
}

void VNL_DriverDisplayControl::ReadFromArchive(const vnl::plist::Dict& dictionary) {
    VNL_DriverControl::ReadFromArchive(dictionary);
    TakeDisplayAction();
}

void VNL_DriverDisplayControl::SetAction(std::unique_ptr<VNL_DriverAction> action) {
    VNL_DriverControl::SetAction(std::move(action));
    TakeDisplayAction();
    // A display of a hidden layer only takes the action here.
    if (IsInView()) {
        Activate();
    }
}

bool VNL_DriverDisplayControl::IsInView() {
    // A display not tied to both a keyset and a layer counts as in view. A display without an
    // owner skips the selected-keyset check.
    if (!keyset_ || !layer_) {
        return true;
    }
    return (!owner_ || owner_->SelectedKeyset() == keyset_) &&
           keyset_->SelectedLayerIndex() == layer_->LayerIndex();
}

std::string VNL_DriverDisplayControl::BlankText() {
    return std::string(std::min<std::size_t>(DisplayWidth(), kMaxBlankLine), ' ');
}

std::size_t VNL_DriverDisplayControl::DefaultTextLength() {
    return DisplayWidth();
}

void VNL_DriverDisplayControl::Display() {
    const std::string blank = BlankText();
    if (displayAction_) {
        std::array<char, kActionTextSize> text{};
        const std::uint32_t length = displayAction_->GetDisplayText(text.data(), kActionTextSize);
        // The length is capped at 255 so the view stays inside the 256-byte array. An empty text
        // shows the blank.
        const std::size_t shown = std::min<std::size_t>(length, kActionTextSize - 1);
        DisplaySub(shown > 0 ? std::string_view(text.data(), shown) : std::string_view(blank));
        return;
    }
    if (defaultText_.empty()) {
        DisplaySub(blank);
        return;
    }
    // For example, the 40-space root default on a 24-wide display sends 24 characters.
    DisplaySub(std::string_view(defaultText_).substr(0, DefaultTextLength()));
}

bool VNL_DriverDisplayControl::CheckForExternalDisplayUpdate(const std::uint8_t* bytes,
                                                             std::uint32_t length) {
    VNL_Driver_Constants* constants = DriverConstants();
    // The constants write the decoded text straight into defaultText_.
    return constants &&
           constants->GetTextForDisplayFromMIDIMessage(group_, index_, bytes, length, defaultText_);
}

bool VNL_DriverDisplayControl::SetDefaultTextToDisplay(std::string_view text) {
    // Returns false for equal text so callers can skip an unneeded redisplay.
    if (text == defaultText_) {
        return false;
    }
    defaultText_ = text;
    return true;
}

void VNL_DriverDisplayControl::DisplaySub(std::string_view text) {
    VNL_Driver_Constants* constants = DriverConstants();
    UnitOutput* unit = UnitOut();
    if (!constants || !unit) {
        return;
    }
    std::array<std::uint8_t, kMessageBufferSize> buffer{};
    std::uint32_t length = kMessageBufferSize;
    // length goes in as the room and comes back as the message size; only a successful build is
    // queued.
    if (constants->DisplayGroupAndTextToOutgoingMIDIMessage(group_, index_, text, buffer.data(),
                                                            length, 0, true)) {
        unit->QueueToUnit(buffer.data(), length);
    }
}
