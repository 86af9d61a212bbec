/*
 * Builds a radio pane of special modes for one control kind and keeps it in step with the
 * inspected action. modesFor picks the modes from the kind's family, and the constructor makes one
 * radio per mode with the mode as its button id. Clicks report through handleActionParameterChange
 * with kModeRadiosTag. updateActionWithDataFromSender turns the checked id into a deleted,
 * re-moded or new action, and updateForNewAction checks the radio of the shown action's mode.
 */
#include "app/inspector/VNLSpecialActionEditorView.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "app/inspector/InspectorController.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLSpecialAction.h"
#include "app/model/VNLStandardActionTypes.h"
#include "app/shell/VNLController.h"

namespace vnl::inspector {

namespace {

// Special modes (their names are the layout service's).
constexpr std::int64_t kDeveloperMode = 1;
constexpr std::int64_t kTrackballSensitivity = 2;
constexpr std::int64_t kLayer1Selector = 4;
constexpr std::int64_t kLayer4Selector = 7;
constexpr std::int64_t kRawEthernet = 8;
constexpr std::int64_t kShowHideButtonLabels = 9;
constexpr std::int64_t kSelectLayersWithKnob = 10;
constexpr int kFamilyShift = 8;

}  // namespace

// The family is the type code above its low byte. 0x105 >> 8 is 1 and gives None, developer, 4 to
// 7, 9 and raw ethernet. 0x205 or 0x505 give None, developer, 2, 10 and raw ethernet. Any other
// family gives None, developer and raw ethernet only.
std::vector<std::int64_t> VNLSpecialActionEditorView::modesFor(std::int64_t type) {
    std::vector<std::int64_t> modes{kNoMode, kDeveloperMode};
    switch (type >> kFamilyShift) {
        case 1:  // buttons: layer selection and labels
            for (std::int64_t layer = kLayer1Selector; layer <= kLayer4Selector; ++layer) {
                modes.push_back(layer);
            }
            modes.push_back(kShowHideButtonLabels);
            break;
        case 2:  // rotary controls adjust a value
        case 5:
            modes.push_back(kTrackballSensitivity);
            modes.push_back(kSelectLayersWithKnob);
            break;
        default:
            break;
    }
    modes.push_back(kRawEthernet);
    return modes;
}

VNLSpecialActionEditorView::VNLSpecialActionEditorView(InspectorController& inspector,
                                                       std::int64_t type, QWidget* parent)
    : VNLActionEditorView(inspector, parent), type_(type), modeRadios_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    const app::VNL_Constant_Server& names = inspector.controller().constantServer();
    for (const std::int64_t mode : modesFor(type)) {
        // A mode without a descriptor gets an empty title rather than failing.
        const std::string_view name = names.specialModeDescriptor(mode).value_or("");
        const QString title = mode == kNoMode
                                  ? tr("None")
                                  : QString::fromUtf8(name.data(), static_cast<int>(name.size()));
        auto* radio = new QRadioButton(title, this);
        // The mode is the button id, so checkedId() and button() map straight back to modes.
        modeRadios_->addButton(radio, static_cast<int>(mode));
        layout->addWidget(radio);
    }
    layout->addStretch(1);
    connect(modeRadios_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kModeRadiosTag); });
}

std::unique_ptr<app::VNLAction> VNLSpecialActionEditorView::makeNewSpecialAction(
    std::int64_t mode) const {
    return app::VNLStandardActionTypes::createActionWithType(type_, mode, nullptr);
}

void VNLSpecialActionEditorView::updateActionWithDataFromSender(int tag) {
    if (tag != kModeRadiosTag) {
        return;
    }
    // checkedId() is -1 while no radio is checked, and that counts as None.
    const std::int64_t mode = modeRadios_->checkedId() < 0 ? kNoMode : modeRadios_->checkedId();
    if (mode == kNoMode) {
        action().setAction(nullptr);
        return;
    }
    // An existing special action only changes its mode and keeps the object; anything else is
    // replaced by a new action of this pane's type.
    if (auto* special = dynamic_cast<app::VNLSpecialAction*>(actionOfPaneType())) {
        special->setMode(mode);
        return;
    }
    action().setAction(makeNewSpecialAction(mode));
}

void VNLSpecialActionEditorView::updateForNewAction() {
    const auto* special = dynamic_cast<const app::VNLSpecialAction*>(actionOfPaneType());
    const std::int64_t mode = special ? special->mode() : kNoMode;
    // A mode this kind does not offer has no radio, so the None radio is checked instead.
    if (QAbstractButton* radio = modeRadios_->button(static_cast<int>(mode))) {
        radio->setChecked(true);
    } else if (QAbstractButton* none = modeRadios_->button(static_cast<int>(kNoMode))) {
        none->setChecked(true);
    }
}

}  // namespace vnl::inspector
