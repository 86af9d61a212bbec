/*
 * Implements the keyset-management dialogs with Qt's modal dialogs, and shares no state between
 * calls. Each method builds its dialog on the stack, runs it with exec() and turns the user's
 * answer into an optional entry or path, a bool, or nothing. Cancelling or closing a dialog gives
 * std::nullopt or false. Both "already exists" alerts use one informative text, and both file
 * panels use one name filter built from the file type.
 */
#include "app/shell/KeysetPanels.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/shell/ApplicationChooser.h"

namespace vnl::shell {

namespace {

// Used by both tellKeysetExists and askReplaceExisting, so the two alerts always word the conflict
// alike; the name is read from the std::string as UTF-8.
QString existsText(const std::string& name) {
    return QObject::tr("A keyset for \"%1\" already exists in the list of active keysets")
        .arg(QString::fromStdString(name));
}

// Filters on a single extension given without its dot: a fileType of "xyz" gives "Keysets
// (*.xyz)".
QString filterFor(const QString& fileType) {
    return QObject::tr("Keysets (*.%1)").arg(fileType);
}

}  // namespace

std::optional<workspace::DesktopEntry> KeysetPanels::chooseApplication(QWidget* parent) {
    ApplicationChooser chooser(parent);
    // A rejected or closed chooser gives none; chosen() is only read after acceptance.
    if (chooser.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return chooser.chosen();
}

std::optional<std::filesystem::path> KeysetPanels::chooseImportFile(QWidget* parent,
                                                                    const QString& fileType) {
    const QString file = QFileDialog::getOpenFileName(parent, QObject::tr("Import Keyset"),
                                                      QString(), filterFor(fileType));
    // getOpenFileName returns an empty string when the user cancels, which is the only case mapped
    // to none.
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> KeysetPanels::chooseExportFile(QWidget* parent,
                                                                    const QString& defaultName,
                                                                    const QString& fileType) {
    QFileDialog dialog(parent, QObject::tr("Export Keyset"), QString(), filterFor(fileType));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Appends fileType when the typed name has no suffix: "Mine" is saved as "Mine.xyz" for a
    // fileType of "xyz".
    dialog.setDefaultSuffix(fileType);
    dialog.selectFile(defaultName);
    // selectedFiles() is checked for emptiness before first(), which must not be called on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

void KeysetPanels::tellKeysetExists(QWidget* parent, const std::string& name) {
    QMessageBox box(QMessageBox::Information, QObject::tr("Keyset Already Exists"),
                    QObject::tr("Keyset Already Exists"), QMessageBox::Ok, parent);
    box.setInformativeText(existsText(name));
    box.exec();
}

bool KeysetPanels::askReplaceExisting(QWidget* parent, const std::string& name) {
    QMessageBox box(QMessageBox::Question, QObject::tr("Keyset Already Exists"),
                    QObject::tr("Keyset Already Exists"), QMessageBox::NoButton, parent);
    box.setInformativeText(existsText(name));
    QPushButton* replace =
        box.addButton(QObject::tr("Replace Existing Keyset"), QMessageBox::AcceptRole);
    box.addButton(QObject::tr("Don't Replace Existing Keyset"), QMessageBox::RejectRole);
    // Return picks Replace; the reject-role button, Escape or closing the box all leave
    // clickedButton() unequal to replace, so the call returns false.
    box.setDefaultButton(replace);
    box.exec();
    return box.clickedButton() == replace;
}

bool KeysetPanels::askDelete(QWidget* parent, const std::string& name) {
    QMessageBox box(QMessageBox::Warning, QObject::tr("Delete Keyset?"),
                    QObject::tr("Delete Keyset?"), QMessageBox::NoButton, parent);
    box.setInformativeText(QObject::tr("Do you really want to delete the keyset \"%1\"?")
                               .arg(QString::fromStdString(name)));
    // DestructiveRole marks the button that deletes; only a click on it makes askDelete return
    // true.
    QPushButton* remove = box.addButton(QObject::tr("Delete"), QMessageBox::DestructiveRole);
    box.addButton(QObject::tr("Don't Delete"), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.exec();
    return box.clickedButton() == remove;
}

void KeysetPanels::tellFailure(QWidget* parent, const QString& message, const QString& reason) {
    // The message serves as both the window title and the main text, and the reason goes below it.
    QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, parent);
    box.setInformativeText(reason);
    box.exec();
}

}  // namespace vnl::shell
