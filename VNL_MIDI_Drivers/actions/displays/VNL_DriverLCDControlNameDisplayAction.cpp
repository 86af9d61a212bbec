/*
 * Builds one LCD line from the names of a run of controls in the selected keyset. ControlNames
 * looks each control up in the model at draw time and packs the names into equal cells.
 * GetDisplayText falls back to a blank line of the stored width when that gives nothing.
 */
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDControlNameDisplayAction.h"

#include <algorithm>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/plist/Value.h"

namespace {

namespace keys = vnl::common;

// The blank line and the name padding stop here.
constexpr std::size_t kMaxPadding = 64;

// A missing key reads as 0.
std::int32_t Stored(const vnl::plist::Dict& dictionary, const char* key) {
    return dictionary.int32(key).value_or(0);
}

}  // namespace

VNL_DriverLCDControlNameDisplayAction::VNL_DriverLCDControlNameDisplayAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverLCDDisplayAction(dictionary, owningControl),
      sourceLayer_(Stored(dictionary, keys::VNL_Key_LayerIndex)),
      sourceGroup_(Stored(dictionary, keys::VNL_Key_GroupID)),
      firstSourceControl_(Stored(dictionary, keys::VNL_Key_ControlIndex)),
      count_(Stored(dictionary, keys::VNL_Key_Count)),
      width_(std::clamp(Stored(dictionary, keys::VNL_Key_Width), 0, kMaxLineWidth)) {}

std::string VNL_DriverLCDControlNameDisplayAction::ControlNames() const {
    const VNL_DriverModelData* model = owningControl_ ? owningControl_->Owner() : nullptr;
    const std::int32_t count = NumSourceControls();
    // With cells of at least one character there are at most width cells.
    if (!model || count <= 0 || width_ / count < 1) {
        return {};
    }
    // The name takes the cell less its trailing space, capped at 64. Width 20 and count 4 give
    // 4-character names.
    const auto nameWidth =
        std::min<std::size_t>(static_cast<std::size_t>(width_ / count) - 1, kMaxPadding);
    const std::int32_t first = FirstSourceControl();
    std::string line;
    for (std::int32_t i = 0; i < count; ++i) {
        // The index first + i is formed in 64 bits before narrowing, so the sum does not overflow
        // a 32-bit int.
        VNL_DriverControl* control =
            model->ControlAt(model->SelectedKeysetIndex(), static_cast<std::uint32_t>(sourceLayer_),
                             static_cast<std::uint32_t>(SourceControlGroup()),
                             static_cast<std::uint32_t>(std::int64_t{first} + i));
        // A missing control is skipped, so the line gets shorter; it is not padded to the full
        // width.
        if (!control) {
            continue;
        }
        std::string name = control->DisplayableName().substr(0, nameWidth);
        name.resize(nameWidth, ' ');
        line += name;
        line += ' ';
    }
    return line;
}

std::string VNL_DriverLCDControlNameDisplayAction::BlankLine() const {
    // width_ spaces, capped at 64: a width of 100 gives 64 spaces, and a width of 0 gives an empty
    // line.
    return std::string(std::min<std::size_t>(static_cast<std::size_t>(width_), kMaxPadding), ' ');
}

std::uint32_t VNL_DriverLCDControlNameDisplayAction::GetDisplayText(char* buffer,
                                                                    std::uint32_t size) {
    const std::string names = ControlNames();
    return CopyDisplayText(names.empty() ? BlankLine() : names, buffer, size);
}
