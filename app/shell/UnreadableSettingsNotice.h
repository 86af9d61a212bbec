#pragma once
// What the user is told when the stored settings cannot be read (a file cut
// short by a full disk or a crash during a write): that the file could not
// be read, where the damaged copy was kept, and how the application goes
// on. A message box over the window it belongs to; it does not hold up the
// event loop.

#include <QMessageBox>
#include <optional>
#include <string>

namespace vnl::shell {

class UnreadableSettingsNotice : public QMessageBox {
    Q_OBJECT

  public:
    // When the damage was found: reading the settings at start-up (the
    // application goes on with fresh ones), or storing them while it runs
    // (what it holds is stored anew).
    enum class Found { AtStart, WhileStoring };

    // `file`: the settings file; `keptAs`: where the damaged copy was moved,
    // none when it could not be moved.
    UnreadableSettingsNotice(Found found, const std::string& file,
                             const std::optional<std::string>& keptAs, QWidget* parent);
};

}  // namespace vnl::shell
