#pragma once
// The preferences sheet: the Ethernet unit's address (four fields) and port,
// the stand-alone switches of the four expansion units, and the hardware
// finish. A plain view: the controller fills it, checks it and reads it.

#include <array>

#include "app/shell/SettingsSheet.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace vnl::shell {

class PreferencesSheet final : public SettingsSheet {
  public:
    explicit PreferencesSheet(QWidget* parent);

    std::array<QLineEdit*, 4> ipAddressFields{};
    QLineEdit* ethernetPortField = nullptr;
    QCheckBox* standaloneKDCheckBox = nullptr;
    QCheckBox* standaloneKDWCheckBox = nullptr;
    QCheckBox* kdw2CheckBox = nullptr;
    QCheckBox* standaloneKyCheckBox = nullptr;
    // Button ids are the finishes: 0 dark, 1 silver.
    QButtonGroup* hardwareStyleRadioGroup = nullptr;
};

}  // namespace vnl::shell
