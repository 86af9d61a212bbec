/*
 * Builds the control-name pane: a names check box and, only on the 24-channel unit's name line, a
 * pair of radio buttons that sets the line's mode. Each widget passes its own tag to
 * handleActionParameterChange, and updateActionWithDataFromSender tells those tags apart. That
 * method puts a fresh action of the pane's type in place while the box is ticked and clears the
 * action when it is not. updateForNewAction works the other way and sets the box and the mode from
 * the held action.
 */
#include "app/inspector/VNLDisplayControlNameActionEditorView.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLLCDDisplayButtonNameAction.h"
#include "app/model/VNLLCDDisplayEncoderNameAction.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"

namespace vnl::inspector {

namespace {

// The name line's modes.
constexpr std::int64_t kParameterNames = 0;
// Mode values double as the radio buttons' ids, so checkedId() hands a mode to the name-line
// action and lcdDisplayMode() finds the radio to check.
constexpr std::int64_t kFunctionAndParameter = 1;

}  // namespace

VNLDisplayControlNameActionEditorView::VNLDisplayControlNameActionEditorView(
    InspectorController& inspector, std::int64_t type, QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      type_(type),
      encoderNamesCheckBox_(new QCheckBox(type == app::ActionType::LCDDisplayEncoderName
                                              ? tr("Show encoder names")
                                              : tr("Show button names"),
                                          this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(encoderNamesCheckBox_);
    connect(encoderNamesCheckBox_, &QCheckBox::clicked, this,
            [this] { handleActionParameterChange(kNamesCheckBoxTag); });
    // Only the name-line pane gets the radio pair; on the other panes modeRadioGroup_ stays null,
    // and the methods below check for that.
    if (type == app::ActionType::LanternTesselKyLCDDisplayButtonName) {
        modeRadioGroup_ = new QButtonGroup(this);
        for (const auto& [mode, title] :
             {std::pair{kParameterNames, tr("Parameter names of the bank")},
              std::pair{kFunctionAndParameter, tr("Function and parameter")}}) {
            auto* radio = new QRadioButton(title, this);
            modeRadioGroup_->addButton(radio, static_cast<int>(mode));
            layout->addWidget(radio);
        }
        // Parameter names is checked from the start, so a fresh pane has a mode selected before
        // any click.
        modeRadioGroup_->button(static_cast<int>(kParameterNames))->setChecked(true);
        connect(modeRadioGroup_, &QButtonGroup::idClicked, this,
                [this](int) { handleActionParameterChange(kModeRadioGroupTag); });
    }
    layout->addStretch(1);
}

std::unique_ptr<app::VNLAction>
VNLDisplayControlNameActionEditorView::makeCustomEncoderNameDisplayAction() const {
    // Each display type maps to its own action class; any other type yields null, so a ticked box
    // then sets no action.
    switch (type_) {
        case app::ActionType::LCDDisplayEncoderName:
            return std::make_unique<app::VNLLCDDisplayEncoderNameAction>(nullptr);
        case app::ActionType::LCDDisplayButtonName:
            return std::make_unique<app::VNLLCDDisplayButtonNameAction>(nullptr);
        case app::ActionType::LanternTesselKyLCDDisplayButtonName:
            // checkedId() is -1 while no radio is checked; std::max turns that into 0, parameter
            // names.
            return std::make_unique<app::VNLLanternTesselKyLCDDisplayButtonNameAction>(
                nullptr, std::max(modeRadioGroup_->checkedId(), 0));
        default:
            return nullptr;
    }
}

// Choosing a mode also ticks the box, so picking a mode on its own assigns the name-line action. A
// mode tag on a pane without the radio pair, or any tag other than these two, changes nothing.
void VNLDisplayControlNameActionEditorView::updateActionWithDataFromSender(int tag) {
    if (tag == kModeRadioGroupTag && modeRadioGroup_) {
        encoderNamesCheckBox_->setChecked(true);
    } else if (tag != kNamesCheckBoxTag) {
        return;
    }
    action().setAction(encoderNamesCheckBox_->isChecked() ? makeCustomEncoderNameDisplayAction()
                                                          : nullptr);
}

void VNLDisplayControlNameActionEditorView::updateForNewAction() {
    // The box shows whether an action of the pane's type is held. The mode is read back only from
    // a name-line action, and a stored mode with no matching radio leaves the current choice in
    // place.
    const app::VNLAction* held = actionOfPaneType();
    encoderNamesCheckBox_->setChecked(held != nullptr);
    const auto* line = dynamic_cast<const app::VNLLanternTesselKyLCDDisplayButtonNameAction*>(held);
    if (modeRadioGroup_ && line) {
        if (QAbstractButton* radio =
                modeRadioGroup_->button(static_cast<int>(line->lcdDisplayMode()))) {
            radio->setChecked(true);
        }
    }
}

}  // namespace vnl::inspector
