#pragma once
// The sheet that gives the selected keyset a local TCP port for the agent's
// relay: connect on this port (id 0) or not (id 1), the port, and a button
// that finds a free one. A plain view: the controller fills and reads it.

#include "app/shell/SettingsSheet.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vnl::shell {

class AppPortSheet final : public SettingsSheet {
  public:
    static constexpr int kConnectCell = 0;
    static constexpr int kDoNotConnectCell = 1;

    explicit AppPortSheet(QWidget* parent);

    QButtonGroup* appPortMatrix = nullptr;
    QRadioButton* connectCell = nullptr;
    QRadioButton* doNotConnectCell = nullptr;
    QLineEdit* appPortField = nullptr;
    QPushButton* findPortButton = nullptr;
};

}  // namespace vnl::shell
