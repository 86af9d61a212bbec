/*
 * Builds the warning box from two texts, chosen by when the damage was found and whether a copy
 * was kept. headline gives the main text and details the informative text with the paths. The four
 * headline cases come from Found and the kept flag. The box frees itself when it closes.
 */
#include "app/shell/UnreadableSettingsNotice.h"

namespace vnl::shell {

namespace {

QString headline(UnreadableSettingsNotice::Found found, bool kept) {
    if (found == UnreadableSettingsNotice::Found::WhileStoring) {
        return kept ? QObject::tr("TesselQV could not read its settings file when it went to "
                                  "store your changes.")
                    : QObject::tr("TesselQV could not read its settings file when it went to "
                                  "store your changes, and could not move the file out of the "
                                  "way.");
    }
    return kept ? QObject::tr("TesselQV could not read its settings file, so it starts with "
                              "fresh settings.")
                : QObject::tr("TesselQV could not read its settings file, and could not move "
                              "the file out of the way. It starts with fresh settings.");
}

QString details(UnreadableSettingsNotice::Found found, const std::string& file,
                const std::optional<std::string>& keptAs) {
    // With no kept copy, the damaged file is still where it was, so the text names it and says
    // changes cannot be stored until it is dealt with; Found makes no difference here.
    if (!keptAs) {
        return QObject::tr("The file is:\n%1\n\nUntil that file is repaired, moved or removed, "
                           "TesselQV cannot store what you change.")
            .arg(QString::fromStdString(file));
    }
    // At start, the new file holds fresh settings; while storing, it holds the settings already in
    // memory, so the wording differs only in which settings go on.
    const QString goesOn =
        found == UnreadableSettingsNotice::Found::AtStart
            ? QObject::tr("The fresh settings are stored in a new settings file, and everything "
                          "you change is kept as usual.")
            : QObject::tr("Your current settings are stored in a new settings file, and "
                          "everything you change is kept as usual.");
    return QObject::tr("The damaged file was kept, unchanged, as:\n%1\n\n%2")
        .arg(QString::fromStdString(*keptAs), goesOn);
}

}  // namespace

UnreadableSettingsNotice::UnreadableSettingsNotice(Found found, const std::string& file,
                                                   const std::optional<std::string>& keptAs,
                                                   QWidget* parent)
    : QMessageBox(QMessageBox::Warning, tr("Settings Could Not Be Read"),
                  headline(found, keptAs.has_value()), QMessageBox::Ok, parent) {
    setInformativeText(details(found, file, keptAs));
    // The path is there to be copied into a file manager.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Qt frees the box once it closes, so whoever shows it does not delete it.
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace vnl::shell
