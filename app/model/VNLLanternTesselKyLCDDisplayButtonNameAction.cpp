/*
 * Drives a Ky LCD line in two modes. Mode 0 gives the base's control-names text; mode 1 gives one
 * bracketed line with the current function and parameter names. Bank numbers come from one
 * process-wide callback set through setBankSource, and default-constructed Banks are used until
 * one is set. The source is fixed to the parameter-button group, and getFirstSourceControl shifts
 * it by whole banks.
 */
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"

#include "VNLCommon/ControlGroups.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLText.h"

namespace vnl::app {
namespace {

constexpr std::int64_t kFunctionGroup = common::Index(common::ControlGroup::KyFButtons);
constexpr std::int64_t kParameterGroup = common::Index(common::ControlGroup::KyParameterButtons);
constexpr std::int64_t kParametersPerFunction = common::kKyParametersPerBank;
constexpr std::int64_t kLineWidth = 40;
constexpr std::int64_t kNamesMode = 0;
constexpr std::int64_t kFunctionMode = 1;

// A function-local static, so the callback exists at first use and is shared by every action of
// this class.
std::function<VNLLanternTesselKyLCDDisplayButtonNameAction::Banks()>& bankSource() {
    static std::function<VNLLanternTesselKyLCDDisplayButtonNameAction::Banks()> source;
    return source;
}

}  // namespace

void VNLLanternTesselKyLCDDisplayButtonNameAction::setBankSource(std::function<Banks()> source) {
    bankSource() = std::move(source);
}

VNLLanternTesselKyLCDDisplayButtonNameAction::Banks
VNLLanternTesselKyLCDDisplayButtonNameAction::currentBanks() {
    return bankSource() ? bankSource()() : Banks{};
}

VNLLanternTesselKyLCDDisplayButtonNameAction::VNLLanternTesselKyLCDDisplayButtonNameAction(
    VNLControl* control, std::int64_t mode)
    : VNLDisplayControlNameAction(control), lcdDisplayMode_(mode) {
    getSourceControlInfoFromControl();
}

VNLLanternTesselKyLCDDisplayButtonNameAction::VNLLanternTesselKyLCDDisplayButtonNameAction(
    const VNLArchiveReader& archive, VNLControl* control)
    : VNLDisplayControlNameAction(archive, control),
      lcdDisplayMode_(archive.int32(VNL_Key_Mode, VNLArchiveReader::Need::Required).value_or(0)) {
    getSourceControlInfoFromControl();
}

std::optional<VNLDisplayControlNameAction::Source>
VNLLanternTesselKyLCDDisplayButtonNameAction::sourceFromControl() const {
    const VNLControl* display = owningControl();
    const std::int64_t layer = display && display->layer() ? display->layer()->index() : 0;
    // Every line draws from parameter button 0, one bank wide and 40 characters; the bank offset
    // is added later in getFirstSourceControl.
    return Source{layer, kParameterGroup, 0, kParametersPerFunction, kLineWidth};
}

std::int64_t VNLLanternTesselKyLCDDisplayButtonNameAction::getFirstSourceControl() const {
    // Parameter bank 2, for example, moves the first control on by 2 × kParametersPerFunction.
    return firstSourceControl() + kParametersPerFunction * currentBanks().parameterBank;
}

std::optional<std::string> VNLLanternTesselKyLCDDisplayButtonNameAction::actionDescriptor() const {
    if (lcdDisplayMode_ == kNamesMode || lcdDisplayMode_ == kFunctionMode)
        return "Button Names";
    return "??";
}

std::string VNLLanternTesselKyLCDDisplayButtonNameAction::functionAndParameterLine() const {
    const Banks banks = currentBanks();
    // A control that is not found, or has no displayable name, falls back to a label numbered from
    // 1.
    auto nameOf = [this](std::int64_t group, std::int64_t index, std::string fallback) {
        const VNLControl* control = sourceControl(group, index);
        std::string name = control ? control->displayableName() : std::string();
        return name.empty() ? fallback : name;
    };
    const std::string function =
        nameOf(kFunctionGroup, banks.parameterBank, "F" + std::to_string(banks.parameterBank + 1));
    const std::string parameter =
        nameOf(kParameterGroup, kParametersPerFunction * banks.parameterBank + banks.actionBank,
               "P" + std::to_string(banks.actionBank + 1));
    // The result is sized to 40 UTF-16 units, so "(F1: P3)" is padded out to the full line.
    return padOrCutToUtf16("(" + function + ": " + parameter + ")", kLineWidth);
}

std::optional<std::string> VNLLanternTesselKyLCDDisplayButtonNameAction::text() const {
    // The source is refreshed before every draw, so the line follows its display's current layer.
    getSourceControlInfoFromControl();
    if (lcdDisplayMode_ == kNamesMode)
        return controlNamesText();
    if (lcdDisplayMode_ == kFunctionMode)
        return functionAndParameterLine();
    // An unknown mode shows an empty line.
    return std::string();
}

bool VNLLanternTesselKyLCDDisplayButtonNameAction::needsUpdateForThisControl(
    const VNLControl& control) const {
    // In function mode, a change to any F button also redraws the line, because the function name
    // comes from that group.
    return VNLDisplayControlNameAction::needsUpdateForThisControl(control) ||
           (lcdDisplayMode_ == kFunctionMode && control.groupID() == kFunctionGroup);
}

void VNLLanternTesselKyLCDDisplayButtonNameAction::writeTo(plist::Dict& dict) const {
    VNLDisplayControlNameAction::writeTo(dict);
    // The mode is written after the base keys; the archive constructor reads it back, and a
    // missing mode reads as 0.
    put(dict, VNL_Key_Mode, plist::Value(lcdDisplayMode_));
}

}  // namespace vnl::app
