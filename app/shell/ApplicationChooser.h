#pragma once
// The dialog in which the user picks an installed application (a desktop
// entry) to make a keyset for, with a filter on the names.

#include <QDialog>
#include <optional>
#include <vector>

#include "platform/workspace/DesktopEntry.h"

class QLineEdit;
class QListWidget;

namespace vnl::shell {

class ApplicationChooser : public QDialog {
    Q_OBJECT

  public:
    explicit ApplicationChooser(QWidget* parent,
                                std::vector<workspace::DesktopEntry> entries = installedEntries());

    // The usable installed entries, by name.
    static std::vector<workspace::DesktopEntry> installedEntries();

    // The entry chosen; none before the user accepts.
    std::optional<workspace::DesktopEntry> chosen() const;

  private:
    void applyFilter(const QString& text);

    std::vector<workspace::DesktopEntry> entries_;
    QLineEdit* filter_;
    QListWidget* list_;
};

}  // namespace vnl::shell
