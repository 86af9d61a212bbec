/*
 * Lists the usable installed desktop entries, sorted by name, each with its icon. Each item stores
 * its index into entries_ so that chosen() can map the current item back. Typing in the filter
 * hides rows that do not match, makes the first visible match current when the current row is
 * hidden, and shows a label when nothing matches. OK is enabled only while a visible item is
 * current, so accept through OK, Return or activation yields a usable choice.
 */
#include "app/shell/ApplicationChooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shell/about/VNLIconUtils.h"
#include "platform/workspace/DesktopEntryIndex.h"

namespace vnl::shell {

namespace {

constexpr int kListIconSize = 24;

}  // namespace

std::vector<workspace::DesktopEntry> ApplicationChooser::installedEntries() {
    const workspace::DesktopEntryIndex index;
    std::vector<workspace::DesktopEntry> entries;
    for (const workspace::DesktopEntry& entry : index.entries()) {
        if (entry.usable()) {
            entries.push_back(entry);
        }
    }
    // QString comparison ignores case, so "gimp" and "GIMP" sort together; std::sort is not
    // stable, so entries with equal names may come in any order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a.identity().name)
                   .compare(QString::fromStdString(b.identity().name), Qt::CaseInsensitive) < 0;
    });
    return entries;
}

ApplicationChooser::ApplicationChooser(QWidget* parent,
                                       std::vector<workspace::DesktopEntry> entries)
    : QDialog(parent),
      entries_(std::move(entries)),
      filter_(new QLineEdit(this)),
      list_(new QListWidget(this)),
      noMatch_(new QLabel(this)) {
    setWindowTitle(tr("New Keyset"));
    filter_->setPlaceholderText(tr("Application name"));
    list_->setIconSize(QSize(kListIconSize, kListIconSize));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new QListWidgetItem(
            QIcon(VNLIconUtils::defaultIconUtils().iconForBundle(entries_[i], kListIconSize,
                                                                 kListIconSize)),
            QString::fromStdString(entries_[i].identity().name), list_);
        // The item stores the index rather than the name, because names may repeat. Hidden rows
        // keep their items, so filtering never shifts this mapping.
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // Return means OK, never Cancel, even while OK waits for a choice.
    ok->setDefault(true);
    noMatch_->hide();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentItemChanged, this,
            [ok](QListWidgetItem* current) { ok->setEnabled(current && !current->isHidden()); });
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(filter_, &QLineEdit::textChanged, this, &ApplicationChooser::applyFilter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    layout->addWidget(noMatch_);
    layout->addWidget(buttons);
}

void ApplicationChooser::applyFilter(const QString& text) {
    QListWidgetItem* firstMatch = nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // An empty filter text is contained in every name, so clearing the filter shows all rows
        // again.
        const bool matches = item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!matches);
        if (matches && !firstMatch) {
            firstMatch = item;
        }
    }
    const QListWidgetItem* current = list_->currentItem();
    // A visible current item is kept. Otherwise firstMatch, or null when nothing matches, becomes
    // current, and currentItemChanged then sets OK's state.
    if (!current || current->isHidden()) {
        list_->setCurrentItem(firstMatch);
    }
    noMatch_->setText(tr("No application's name contains \"%1\".").arg(text));
    noMatch_->setVisible(!firstMatch);
}

std::optional<workspace::DesktopEntry> ApplicationChooser::chosen() const {
    const QListWidgetItem* item = list_->currentItem();
    // A rejected dialog gives nothing, and so does a current item that the filter has hidden, even
    // if that item was selected earlier.
    if (result() != QDialog::Accepted || !item || item->isHidden()) {
        return std::nullopt;
    }
    return entries_[static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong())];
}

}  // namespace vnl::shell
