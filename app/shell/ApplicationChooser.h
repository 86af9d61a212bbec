#pragma once
// The dialog in which the user picks an installed application (a desktop
// entry) to make a keyset for, with a filter on the names. The filter keeps
// an application chosen while any name matches, so Return takes the first
// match; with no match it says so and Return does nothing.

#include <QDialog>
#include <optional>
#include <vector>

#include "platform/workspace/DesktopEntry.h"

class QLabel;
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
    QLabel* noMatch_;
};

}  // namespace vnl::shell
