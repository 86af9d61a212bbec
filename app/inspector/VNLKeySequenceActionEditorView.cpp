/*
 * Edits the key-sequence action of one control kind, given by type_, in the inspector's action
 * container. The capture field calls keystrokeEntryWithChar, and the modifier boxes, repeat box
 * and delay slider go through handleActionParameterChange to updateActionWithDataFromSender. The
 * navigation buttons and direction radios call handleNavigationControls and handleAxisMatrix
 * directly. Edits get the action through actionToEdit, which creates one when none of this type is
 * held, and then the list through keystrokeArrayFor, picked by currentAxis_. currentStep_ indexes
 * that list and may equal its size, which is the empty slot after the last keystroke where a
 * capture is appended.
 */
#include "app/inspector/VNLKeySequenceActionEditorView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/inspector/InspectorController.h"
#include "app/inspector/VNLKeystrokeEntryView.h"
#include "app/model/KeystrokeText.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLMultipleKeySequenceAction.h"

namespace vnl::inspector {

namespace {

// How to capture and, for a keyboard user, how to leave the field again.
constexpr char kCaptureHint[] =
    "Click the field and type the keystroke. <Ctrl+K> or a click elsewhere ends the capture.";

// Button kinds have a single list and no direction choice, so they count 0 and the constructor
// builds no radio buttons. Other kinds count the names app::detail::directionsOf gives.
std::size_t directionsOf(std::int64_t type) {
    if (type == app::ActionType::ButtonKeySequence) {
        return 0;
    }
    return app::detail::directionsOf(type).names.size();
}

}  // namespace

VNLKeySequenceActionEditorView::VNLKeySequenceActionEditorView(InspectorController& inspector,
                                                               std::int64_t type, QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      type_(type),
      directions_(directionsOf(type)),
      keystrokeField_(new VNLKeystrokeEntryView(inspector.notifications(), *this, this)),
      repeatCheck_(new QCheckBox(tr("Repeat"), this)),
      speedSlider_(new QSlider(Qt::Horizontal, this)),
      prevButton_(new QPushButton(tr("Previous"), this)),
      nextButton_(new QPushButton(tr("Next"), this)),
      delKeystrokeButton_(new QPushButton(tr("Delete"), this)) {
    auto* layout = new QVBoxLayout(this);
    // With 0 directions axisMatrix_ stays nullptr, and handleAxisMatrix returns early.
    if (directions_ > 0) {
        axisMatrix_ = new QButtonGroup(this);
        auto* axes = new QHBoxLayout();
        const auto names = app::detail::directionsOf(type).names;
        for (std::size_t axis = 0; axis < directions_; ++axis) {
            auto* radio = new QRadioButton(
                QString::fromUtf8(names[axis].data(), static_cast<int>(names[axis].size())), this);
            // The button id is the direction index: idClicked passes it to handleAxisMatrix, which
            // stores it in currentAxis_ for sequenceForDirection.
            axisMatrix_->addButton(radio, static_cast<int>(axis));
            axes->addWidget(radio);
        }
        // Matches currentAxis_'s initial value of 0.
        axisMatrix_->button(0)->setChecked(true);
        connect(axisMatrix_, &QButtonGroup::idClicked, this,
                [this](int axis) { handleAxisMatrix(axis); });
        layout->addLayout(axes);
    }
    layout->addWidget(keystrokeField_);
    auto* hint = new QLabel(tr(kCaptureHint), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* modifiers = new QHBoxLayout();
    modifierChecks_ = new ModifierChecks(*this, *modifiers);
    connect(modifierChecks_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kModifierChecksTag); });
    layout->addLayout(modifiers);

    speedSlider_->setRange(0, kMaxDelay);
    speedSlider_->setValue(kDefaultDelay);
    speedSlider_->setAccessibleName(tr("Delay"));
    auto* timing = new QHBoxLayout();
    timing->addWidget(repeatCheck_);
    timing->addWidget(new QLabel(tr("Delay:"), this));
    timing->addWidget(speedSlider_, 1);
    layout->addLayout(timing);
    connect(repeatCheck_, &QCheckBox::clicked, this,
            [this] { handleActionParameterChange(kRepeatCheckTag); });
    // Only the release is connected, so a drag gives one edit. Value changes made without dragging
    // are not reported by this connection.
    connect(speedSlider_, &QSlider::sliderReleased, this,
            [this] { handleActionParameterChange(kSpeedSliderTag); });

    auto* navigation = new QHBoxLayout();
    for (const auto& [button, tag] : {std::pair{prevButton_, kPreviousTag},
                                      std::pair{nextButton_, kNextTag},
                                      std::pair{delKeystrokeButton_, kDeleteTag}}) {
        navigation->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, tag = tag] { handleNavigationControls(tag); });
    }
    layout->addLayout(navigation);
    layout->addStretch(1);
    // Starts with an empty field and every navigation button disabled until an action is shown.
    clearDisplay();
}

// ---- The action -------------------------------------------------------------------

std::unique_ptr<app::VNLAction> VNLKeySequenceActionEditorView::makeKeySequenceAction() const {
    // Each new action starts with kDefaultDelay and repeat off. A type_ not listed yields nullptr.
    switch (type_) {
        case app::ActionType::ButtonKeySequence:
            return std::make_unique<app::VNLButtonKeySequenceAction>(nullptr, kDefaultDelay, false);
        case app::ActionType::EncoderKeySequence:
            return std::make_unique<app::VNLEncoderKeySequenceAction>(nullptr, kDefaultDelay, false);
        case app::ActionType::FourWayKeySequence:
            return std::make_unique<app::VNL4WayKeySequenceAction>(nullptr, kDefaultDelay, false);
        case app::ActionType::ShuttleKeySequence:
            return std::make_unique<app::VNLShuttleKeySequenceAction>(nullptr, kDefaultDelay, false);
        case app::ActionType::JogKeySequence:
            return std::make_unique<app::VNLJogKeySequenceAction>(nullptr, kDefaultDelay, false);
        default:
            return nullptr;
    }
}

app::VNLKeystrokeList* VNLKeySequenceActionEditorView::keystrokeArrayFor(
    app::VNLAction* action) const {
    // An action of another type yields no list, so this pane's edits never touch it.
    if (!action || action->actionType() != type_) {
        return nullptr;
    }
    if (auto* button = dynamic_cast<app::VNLButtonKeySequenceAction*>(action)) {
        return &button->sequence();
    }
    if (auto* multiple = dynamic_cast<app::VNLMultipleKeySequenceAction*>(action)) {
        return multiple->sequenceForDirection(currentAxis_);
    }
    return nullptr;
}

app::VNLAction& VNLKeySequenceActionEditorView::actionToEdit() {
    // The held action is reused so edits accumulate. Only when none of this type exists is a new
    // one put into the container, and the step resets to 0 because its list starts empty.
    if (app::VNLAction* held = actionOfPaneType()) {
        return *held;
    }
    action().setAction(makeKeySequenceAction());
    currentStep_ = 0;
    return *action().action();
}

void VNLKeySequenceActionEditorView::applyRepeatAndDelay(app::VNLAction& edited) {
    // Actions that are not a VNLKeySequenceAction are left unchanged.
    if (auto* sequence = dynamic_cast<app::VNLKeySequenceAction*>(&edited)) {
        sequence->setRepeat(repeatCheck_->isChecked());
        sequence->setDelay(static_cast<float>(speedSlider_->value()));
    }
}

// ---- Edits ---------------------------------------------------------------------

void VNLKeySequenceActionEditorView::updateActionWithDataFromSender(int tag) {
    // Either control writes both values, so the action always matches the repeat box and the
    // slider together.
    if (tag == kRepeatCheckTag || tag == kSpeedSliderTag) {
        applyRepeatAndDelay(actionToEdit());
    } else if (tag == kModifierChecksTag) {
        // Navigation and capture do not come through here; they call their handlers directly.
        handleModifierChecks();
    }
}

void VNLKeySequenceActionEditorView::handleModifierChecks() {
    const std::uint64_t flags = modifierChecks_->flags();
    app::VNLKeystrokeList* list = keystrokeArrayFor(&actionToEdit());
    if (!list) {
        return;
    }
    // On an existing step only the flags change. At the append slot, a keystroke with an empty
    // name and key code 0 is appended carrying the flags, so currentStep_ then indexes it for the
    // line below.
    if (currentStep_ < list->size()) {
        (*list)[currentStep_].setModifierFlags(flags);
    } else {
        app::VNLKeySequenceAction::addKeystroke(std::string(), 0, flags, *list);
    }
    // The field writes the keystroke whole, modifiers included.
    keystrokeField_->setString(app::KeystrokeText::describe((*list)[currentStep_]));
}

void VNLKeySequenceActionEditorView::keystrokeEntryWithChar(const std::string& name,
                                                            std::uint16_t keyCode,
                                                            std::uint64_t modifiers) {
    app::VNLAction& edited = actionToEdit();
    app::VNLKeystrokeList* list = keystrokeArrayFor(&edited);
    if (!list) {
        return;
    }
    // With 2 keystrokes at step 1 the second is replaced, and at step 2 a third is appended. The
    // step does not advance, so the next key replaces the appended one until Next is pressed.
    if (currentStep_ < list->size()) {
        app::VNLKeySequenceAction::setKeystroke(name, keyCode, modifiers, currentStep_, *list);
    } else {
        app::VNLKeySequenceAction::addKeystroke(name, keyCode, modifiers, *list);
    }
    // The boxes are synced to the captured modifiers. Repeat and delay are then rewritten, so a
    // just-created action takes the pane's values instead of its defaults.
    modifierChecks_->setFlags(modifiers);
    applyRepeatAndDelay(edited);
    updateNavigationControls();
    // Reported directly because this path bypasses handleActionParameterChange.
    inspector().actionParameterChanged();
}

void VNLKeySequenceActionEditorView::handleNavigationControls(int tag) {
    // Uses actionOfPaneType rather than actionToEdit, so navigation never creates an action and
    // does nothing on an empty list.
    app::VNLKeystrokeList* list = keystrokeArrayFor(actionOfPaneType());
    if (!list || list->empty()) {
        return;
    }
    bool removed = false;
    if (tag == kDeleteTag) {
        if (currentStep_ < list->size()) {
            app::VNLKeySequenceAction::removeKeystrokeAtIndex(currentStep_, *list);
            removed = true;
        }
        // With 3 keystrokes, deleting at step 2 leaves 2 and the step moves back to 1. Deleting
        // the only keystroke leaves step 0.
        if (currentStep_ >= list->size()) {
            currentStep_ = list->empty() ? 0 : list->size() - 1;
        }
    } else if (tag == kNextTag) {
        // Next can reach the append slot (step equal to size), where the field shows empty.
        if (currentStep_ < list->size()) {
            ++currentStep_;
        }
    } else if (tag == kPreviousTag) {
        if (currentStep_ > 0) {
            --currentStep_;
        }
    } else {
        return;
    }
    // At the append slot the field and boxes are cleared instead of indexing past the end.
    if (currentStep_ >= list->size()) {
        keystrokeField_->setString(std::string());
        modifierChecks_->setFlags(0);
    } else {
        updateForKeystroke((*list)[currentStep_]);
    }
    updateNavigationControls();
    // A deletion is an edit like any other: reported at once, it cannot be
    // lost when the user turns to another control.
    if (removed) {
        inspector().actionParameterChanged();
    }
}

void VNLKeySequenceActionEditorView::handleAxisMatrix(int axis) {
    if (directions_ == 0) {
        return;
    }
    // Negative ids become 0 and too-large ones the last direction: with 4 directions, an id of 9
    // selects 3. The display then reloads that direction's list from step 0.
    currentAxis_ = std::min(static_cast<std::size_t>(std::max(axis, 0)), directions_ - 1);
    updateForNewAction();
}

// ---- Showing ---------------------------------------------------------------------

void VNLKeySequenceActionEditorView::updateForNewAction() {
    app::VNLAction* held = actionOfPaneType();
    if (!held) {
        clearDisplay();
        return;
    }
    // Every reload starts at the first keystroke.
    currentStep_ = 0;
    const app::VNLKeystrokeList* list = keystrokeArrayFor(held);
    // An empty list clears the display, unticking repeat, and returns before the action's repeat
    // and delay are read.
    if (!list || list->empty()) {
        clearDisplay();
        return;
    }
    updateForKeystroke(list->front());
    if (const auto* sequence = dynamic_cast<const app::VNLKeySequenceAction*>(held)) {
        repeatCheck_->setChecked(sequence->repeat());
        // The float delay is truncated to the slider's integer value.
        speedSlider_->setValue(static_cast<int>(sequence->delay()));
    }
    updateNavigationControls();
}

void VNLKeySequenceActionEditorView::updateForKeystroke(const app::VNLKeystrokeElement& element) {
    keystrokeField_->setString(app::KeystrokeText::describe(element));
    modifierChecks_->setFlags(element.modifierFlags());
}

void VNLKeySequenceActionEditorView::updateNavigationControls() {
    const app::VNLKeystrokeList* list = keystrokeArrayFor(actionOfPaneType());
    const std::size_t length = list ? list->size() : 0;
    // With 2 keystrokes at step 2, Previous is on while Next and Delete are off. At step 0,
    // Previous is off.
    prevButton_->setEnabled(length > 0 && currentStep_ != 0);
    nextButton_->setEnabled(length > 0 && currentStep_ < length);
    delKeystrokeButton_->setEnabled(length > 0 && currentStep_ < length);
}

void VNLKeySequenceActionEditorView::clearDisplay() {
    // The delay slider and currentStep_ are left as they are.
    keystrokeField_->setString(std::string());
    modifierChecks_->setFlags(0);
    repeatCheck_->setChecked(false);
    prevButton_->setEnabled(false);
    nextButton_->setEnabled(false);
    delKeystrokeButton_->setEnabled(false);
}

}  // namespace vnl::inspector
