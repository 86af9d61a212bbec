/*
 * Builds the emulation pane and maps its widgets to an emulated control and back. Group records
 * come from one of two tables chosen by type, one for buttons and one for encoders and faders. A
 * record holds how many controls a group has and whether they are picked from a name menu or by a
 * 1-based number. User changes reach updateActionWithDataFromSender, which lays out the pane again
 * and replaces the held action. updateForNewAction sets the group menu for the keyset's emulation
 * mode, then shows the held action's group and control. Menu and number-field updates made by code
 * run under QSignalBlocker, so they do not come back as edits.
 */
#include "app/inspector/VNLEmulationActionEditorView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/inspector/InspectorController.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLButtonEmulationAction.h"
#include "app/model/VNLEncoderEmulationAction.h"
#include "app/shell/VNLController.h"

namespace vnl::inspector {

namespace {

using Info = _emulatedControlGroupInfo;
// 128 only marks a group with more than one control, picked by number. It is never used as a
// limit, because maximumNumberForGroup sets the field's range.
constexpr std::int64_t kMany = VNLEmulationActionEditorView::kChosenByNumber;

// The button groups of the emulated surface, by group number.
constexpr Info kButtonGroups[] = {
    {5, true},      {kMany, false}, {4, true},      {4, true},      {6, true},      {4, true},
    {1, false},     {1, false},     {1, false},     {9, true},      {1, false},     {4, true},
    {5, true},      {2, true},      {9, true},      {kMany, false}, {kMany, false}, {kMany, false},
    {kMany, false}, {kMany, false}, {kMany, false}, {2, true},
};
// Encoders and faders: "pot", "fader" (by number) and "display scroll".
constexpr Info kEncoderGroups[] = {{kMany, false}, {kMany, false}, {1, false}};

// Group menus: modes A and B offer every button group but the wheel mode,
// which only mode C (the HUI protocol) has.
constexpr std::int64_t kButtonGroupsAB[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                            11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// Mode C's list is the A/B list plus group 21, the last button-table entry, which has two named
// controls.
constexpr std::int64_t kButtonGroupsC[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                           11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// All three encoder groups; fader panes share this menu and the encoder table.
constexpr std::int64_t kEncoderGroupMenu[] = {0, 1, 2};

constexpr std::uint64_t kEmulationC = 3;
constexpr std::int64_t kFirstNumber = 1;
// Number fields run from 1 to 8. They run to 9 for the button touch-sensor group, the encoder
// fader group and every fader pane.
constexpr std::int64_t kUsualMaximum = 8;
constexpr std::int64_t kWideMaximum = 9;
constexpr std::int64_t kButtonTouchSensorGroup = 20;
constexpr std::int64_t kEncoderFaderGroup = 1;

// Any type other than buttons, faders included, reads the three-entry encoder table.
std::span<const Info> tableFor(std::int64_t type) {
    return type == app::ActionType::ButtonEmulation ? std::span<const Info>(kButtonGroups)
                                                    : std::span<const Info>(kEncoderGroups);
}

// An absent name yields empty text. Data and size are passed together because a string_view need
// not end in a null.
QString text(std::optional<std::string_view> name) {
    const std::string_view shown = name.value_or("");
    return QString::fromUtf8(shown.data(), static_cast<int>(shown.size()));
}

// A group's name as a menu item: capitalised like the inspector's other
// titles (the protocol's own names are lower case).
QString groupTitle(std::optional<std::string_view> name) {
    QString title = text(name);
    if (!title.isEmpty()) {
        // Only the first character is raised: "pot" becomes "Pot".
        title[0] = title[0].toUpper();
    }
    return title;
}

}  // namespace

VNLEmulationActionEditorView::VNLEmulationActionEditorView(InspectorController& inspector,
                                                           std::int64_t type, QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      type_(type),
      table_(tableFor(type)),
      emulationCheckBox_(new QCheckBox(tr("Emulate"), this)),
      emulatedGroupPopup_(new QComboBox(this)),
      emulatedControlPopUp_(nullptr),
      emulatedControlNumberField_(nullptr),
      controlNameEnabler_(new QWidget(this)),
      controlNumberEnabler_(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(emulationCheckBox_);
    auto* form = new QFormLayout();
    layout->addLayout(form);
    emulatedGroupPopup_->setAccessibleName(tr("Emulated group"));
    form->addRow(tr("Group:"), emulatedGroupPopup_);

    auto* names = new QHBoxLayout(controlNameEnabler_);
    names->setContentsMargins(0, 0, 0, 0);
    emulatedControlPopUp_ = new QComboBox(controlNameEnabler_);
    emulatedControlPopUp_->setAccessibleName(tr("Emulated control"));
    names->addWidget(new QLabel(tr("Control:"), controlNameEnabler_));
    names->addWidget(emulatedControlPopUp_, 1);
    layout->addWidget(controlNameEnabler_);

    auto* number = new QHBoxLayout(controlNumberEnabler_);
    number->setContentsMargins(0, 0, 0, 0);
    emulatedControlNumberField_ = new QSpinBox(controlNumberEnabler_);
    emulatedControlNumberField_->setAccessibleName(tr("Emulated control number"));
    number->addWidget(new QLabel(tr("Number:"), controlNumberEnabler_));
    number->addWidget(emulatedControlNumberField_, 1);
    layout->addWidget(controlNumberEnabler_);
    layout->addStretch(1);

    connect(emulationCheckBox_, &QCheckBox::clicked, this,
            [this] { handleActionParameterChange(kEmulationCheckBoxTag); });
    connect(emulatedGroupPopup_, &QComboBox::activated, this,
            [this] { handleActionParameterChange(kGroupPopupTag); });
    connect(emulatedControlPopUp_, &QComboBox::activated, this,
            [this] { handleActionParameterChange(kControlPopupTag); });
    // The field and its stepper are one spin box, whose range keeps the
    // number within the group; a typed number counts once it is entered.
    emulatedControlNumberField_->setKeyboardTracking(false);
    connect(emulatedControlNumberField_, &QSpinBox::valueChanged, this,
            [this] { handleActionParameterChange(kControlNumberTag); });
    // Buttons start with the A/B menu, which updateForNewAction may swap for mode C's. Both
    // selectors stay hidden until an action is shown.
    fillGroupMenu(type_ == app::ActionType::ButtonEmulation
                      ? std::span<const std::int64_t>(kButtonGroupsAB)
                      : std::span<const std::int64_t>(kEncoderGroupMenu));
    controlNameEnabler_->hide();
    controlNumberEnabler_->hide();
}

std::optional<_emulatedControlGroupInfo> VNLEmulationActionEditorView::infoForGroup(
    std::int64_t group) const {
    // A negative or past-the-end group number gives no record, so updateForNewAction shows a
    // stored group outside the table as no emulation.
    if (group < 0 || static_cast<std::size_t>(group) >= table_.size()) {
        return std::nullopt;
    }
    return table_[static_cast<std::size_t>(group)];
}

std::int64_t VNLEmulationActionEditorView::maximumNumberForGroup(std::int64_t group) const {
    switch (type_) {
        case app::ActionType::ButtonEmulation:
            return group == kButtonTouchSensorGroup ? kWideMaximum : kUsualMaximum;
        case app::ActionType::EncoderEmulation:
            return group == kEncoderFaderGroup ? kWideMaximum : kUsualMaximum;
        default:
            return kWideMaximum;
    }
}

void VNLEmulationActionEditorView::fillGroupMenu(std::span<const std::int64_t> groups) {
    // The same array with the same length means the menu already lists these groups, so it is left
    // as it is on repeated updateForNewAction calls.
    if (groups.data() == groupMenu_.data() && groups.size() == groupMenu_.size()) {
        return;
    }
    // The group selected before the rebuild is restored afterwards, and selectItemWithTag falls
    // back to the first item when the new list lacks it. On the first fill the popup is empty and
    // this reads 0.
    const std::int64_t kept = selectedGroup();
    groupMenu_ = groups;
    const QSignalBlocker quiet(emulatedGroupPopup_);
    emulatedGroupPopup_->clear();
    const app::VNL_Constant_Server& names = inspector().controller().constantServer();
    for (const std::int64_t group : groups) {
        emulatedGroupPopup_->addItem(type_ == app::ActionType::ButtonEmulation
                                         ? groupTitle(names.buttonEmulationGroupName(group))
                                         : groupTitle(names.encoderEmulationGroupName(group)),
                                     QVariant::fromValue(group));
    }
    selectItemWithTag(emulatedGroupPopup_, kept);
}

void VNLEmulationActionEditorView::fillControlMenu(std::int64_t group) {
    const QSignalBlocker quiet(emulatedControlPopUp_);
    emulatedControlPopUp_->clear();
    const auto info = infoForGroup(group);
    // The popup is emptied first, so an unnamed group leaves it empty. Only button groups are
    // named in these tables, so the button-name lookup below is the only one needed.
    if (!info || !info->named) {
        return;
    }
    const app::VNL_Constant_Server& names = inspector().controller().constantServer();
    // Item data is the control's zero-based index, which makeNewEmulationAction copies into the
    // emulated control.
    for (std::int64_t control = 0; control < info->count; ++control) {
        emulatedControlPopUp_->addItem(text(names.buttonEmulationControlName(group, control)),
                                       QVariant::fromValue(control));
    }
}

void VNLEmulationActionEditorView::selectItemWithTag(QComboBox* popup, std::int64_t tag) {
    const QSignalBlocker quiet(popup);
    const int index = popup->findData(QVariant::fromValue(tag));
    // A tag that is not in the popup selects the first item rather than none.
    popup->setCurrentIndex(index >= 0 ? index : 0);
}

std::int64_t VNLEmulationActionEditorView::selectedGroup() const {
    const QVariant tag = emulatedGroupPopup_->currentData();
    // Gives 0 when the popup has no current item.
    return tag.isValid() ? tag.toLongLong() : 0;
}

void VNLEmulationActionEditorView::setGroupMenuForEmulationMode() {
    if (type_ != app::ActionType::ButtonEmulation) {
        return;
    }
    const std::uint64_t mode = selectedKeysetEmulationMode();
    // Mode 3 is mode C, whose menu adds the wheel-mode group; any other non-zero mode gets the A/B
    // list, and mode 0 keeps the current menu.
    if (mode == kEmulationC) {
        fillGroupMenu(kButtonGroupsC);
    } else if (mode != 0) {
        fillGroupMenu(kButtonGroupsAB);
    }
}

// A number from 1 to the group's maximum; 0 and hidden for a group of one.
void VNLEmulationActionEditorView::showNumber(std::int64_t group, std::int64_t number) {
    const auto info = infoForGroup(group);
    // A group counts as many at two controls or more, so a named group that updateForNewAction
    // shows by number also gets the field.
    const bool many = info && info->count >= 2;
    // Signals are blocked so that setting the range or the value is not taken as an edit through
    // valueChanged.
    const QSignalBlocker quiet(emulatedControlNumberField_);
    if (many) {
        emulatedControlNumberField_->setRange(kFirstNumber, maximumNumberForGroup(group));
        // QSpinBox clamps the value into the range: 12 in a group whose maximum is 8 shows 8.
        emulatedControlNumberField_->setValue(static_cast<int>(number));
    } else {
        emulatedControlNumberField_->setRange(0, 0);
    }
    controlNumberEnabler_->setVisible(many);
}

void VNLEmulationActionEditorView::setupForNewGroupSelection(std::int64_t group) {
    const auto info = infoForGroup(group);
    // A named group selects its item in the group menu, refills the control menu and preselects
    // the first control. Any other group shows number 1, or no field at all for a group of one.
    if (info && info->named) {
        controlNumberEnabler_->hide();
        selectItemWithTag(emulatedGroupPopup_, group);
        fillControlMenu(group);
        selectItemWithTag(emulatedControlPopUp_, 0);
        controlNameEnabler_->show();
        return;
    }
    controlNameEnabler_->hide();
    showNumber(group, kFirstNumber);
}

std::unique_ptr<app::VNLAction> VNLEmulationActionEditorView::makeNewEmulationAction() const {
    const std::int64_t group = selectedGroup();
    const auto info = infoForGroup(group);
    // A selected group outside the table yields no action.
    if (!info) {
        return nullptr;
    }
    app::VNLEmulatedControl emulated;
    emulated.group = group;
    emulated.namedControl = info->named;
    // Only a count of exactly 1 sets this flag, and such a group sets no control below.
    emulated.onlyControlInGroup = info->count == 1;
    if (info->named) {
        emulated.control = emulatedControlPopUp_->currentData().toLongLong();
    } else if (info->count >= 2) {
        // The field is 1-based and the stored control 0-based: number 3 stores control 2, and
        // std::max keeps the result at 0 or above.
        emulated.control = std::max<std::int64_t>(emulatedControlNumberField_->value() - 1, 0);
    }
    switch (type_) {
        case app::ActionType::ButtonEmulation:
            return std::make_unique<app::VNLButtonEmulationAction>(nullptr, emulated);
        case app::ActionType::EncoderEmulation:
            return std::make_unique<app::VNLEncoderEmulationAction>(nullptr, emulated);
        // Any type other than buttons and encoders builds a fader action, and that branch always
        // clears the group-of-one flag.
        default:
            emulated.onlyControlInGroup = false;
            return std::make_unique<app::VNLFaderEmulationAction>(nullptr, emulated);
    }
}

void VNLEmulationActionEditorView::updateActionWithDataFromSender(int tag) {
    switch (tag) {
        case kEmulationCheckBoxTag:
            // On: the group the menu shows; off: back to the first group's
            // layout.
            setupForNewGroupSelection(emulationCheckBox_->isChecked() ? selectedGroup() : 0);
            // The layout is reset before the action changes; unticking the box removes the held
            // action.
            action().setAction(emulationCheckBox_->isChecked() ? makeNewEmulationAction()
                                                               : nullptr);
            return;
        case kGroupPopupTag:
            // Choosing a group implies emulation, so the box is ticked and the new group's first
            // control, or number 1, becomes the action.
            emulationCheckBox_->setChecked(true);
            setupForNewGroupSelection(selectedGroup());
            break;
        // Control changes keep the group and rebuild the action from the current choice.
        case kControlPopupTag:
        case kControlNumberTag:
            break;
        // Unknown tags change neither the pane nor the action.
        default:
            return;
    }
    action().setAction(makeNewEmulationAction());
}

void VNLEmulationActionEditorView::updateForNewAction() {
    // The menu is set for the keyset's mode first, so that a mode-C group such as 21 can be
    // selected below.
    setGroupMenuForEmulationMode();
    const auto* emulation = dynamic_cast<const app::VNLEmulationAction*>(actionOfPaneType());
    const auto info = emulation ? infoForGroup(emulation->emulatedGroup()) : std::nullopt;
    emulationCheckBox_->setChecked(emulation != nullptr);
    // With no emulation action, or with its group outside the table, both selectors hide and the
    // group menu keeps its current item.
    if (!emulation || !info) {
        controlNameEnabler_->hide();
        controlNumberEnabler_->hide();
        return;
    }
    const std::int64_t group = emulation->emulatedGroup();
    selectItemWithTag(emulatedGroupPopup_, group);
    // The name menu appears only when the action displays its control as a name and the group is
    // named; otherwise the number field is used.
    if (emulation->displayControlAsName() && info->named) {
        controlNumberEnabler_->hide();
        fillControlMenu(group);
        selectItemWithTag(emulatedControlPopUp_, emulation->emulatedControl());
        controlNameEnabler_->show();
        return;
    }
    controlNameEnabler_->hide();
    // Stored controls are 0-based: control 4 shows as number 5.
    showNumber(group, emulation->emulatedControl() + 1);
}

}  // namespace vnl::inspector
