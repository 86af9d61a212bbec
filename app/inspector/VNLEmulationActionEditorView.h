#pragma once
// The emulation pane of buttons, multi-colour buttons, encoders and faders:
// which control of the emulated host surface the control plays, as an
// emulated group and, within it, a control chosen by name or by number (none
// to choose in a group of one control). The group menu follows the keyset's
// emulation mode.

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

// One group of the emulated surface as a pane offers it.
struct _emulatedControlGroupInfo {
    std::int64_t count;  // kChosenByNumber: many, chosen by number
    bool named;
};

class VNLEmulationActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kEmulationCheckBoxTag = 0;
    static constexpr int kGroupPopupTag = 1;
    static constexpr int kControlPopupTag = 2;
    static constexpr int kControlNumberTag = 3;
    static constexpr std::int64_t kChosenByNumber = 128;

    // `type`: 0x106 (buttons and multi-colour buttons), 0x206 (encoders) or
    // 0x606 (faders).
    VNLEmulationActionEditorView(InspectorController& inspector, std::int64_t type,
                                 QWidget* parent = nullptr);

    std::int64_t actionType() const override { return type_; }
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    // The group's record, none for a group the pane does not have.
    std::optional<_emulatedControlGroupInfo> infoForGroup(std::int64_t group) const;
    // The largest control number of a group chosen by number.
    std::int64_t maximumNumberForGroup(std::int64_t group) const;
    void setGroupMenuForEmulationMode();
    void setupForNewGroupSelection(std::int64_t group);

    QCheckBox* emulationCheckBox() const { return emulationCheckBox_; }
    QComboBox* emulatedGroupPopup() const { return emulatedGroupPopup_; }
    QComboBox* emulatedControlPopUp() const { return emulatedControlPopUp_; }
    QSpinBox* emulatedControlNumberField() const { return emulatedControlNumberField_; }
    QWidget* controlNameEnabler() const { return controlNameEnabler_; }
    QWidget* controlNumberEnabler() const { return controlNumberEnabler_; }

  private:
    std::unique_ptr<app::VNLAction> makeNewEmulationAction() const;
    std::int64_t selectedGroup() const;
    void fillGroupMenu(std::span<const std::int64_t> groups);
    void fillControlMenu(std::int64_t group);
    void selectItemWithTag(QComboBox* popup, std::int64_t tag);
    void showNumber(std::int64_t group, std::int64_t number);

    const std::int64_t type_;
    const std::span<const _emulatedControlGroupInfo> table_;
    QCheckBox* emulationCheckBox_;
    QComboBox* emulatedGroupPopup_;
    QComboBox* emulatedControlPopUp_;
    QSpinBox* emulatedControlNumberField_;
    QWidget* controlNameEnabler_;
    QWidget* controlNumberEnabler_;
    std::span<const std::int64_t> groupMenu_;
};

}  // namespace vnl::inspector
