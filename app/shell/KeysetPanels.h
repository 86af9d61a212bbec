#pragma once
// The dialogs of keyset management: choosing an application for a new
// keyset, the open and save panels for keyset files, and the alerts. Qt's
// modal dialogs by default; tests answer them in code.

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/workspace/DesktopEntry.h"

class QWidget;

namespace vnl::shell {

class KeysetPanels {
  public:
    virtual ~KeysetPanels() = default;

    // An installed application; none when the user cancels.
    virtual std::optional<workspace::DesktopEntry> chooseApplication(QWidget* parent);
    // A keyset file to import, with the extension `fileType`.
    virtual std::optional<std::filesystem::path> chooseImportFile(QWidget* parent,
                                                                  const QString& fileType);
    // Where to export, starting from `defaultName`.
    virtual std::optional<std::filesystem::path> chooseExportFile(QWidget* parent,
                                                                  const QString& defaultName,
                                                                  const QString& fileType);
    // "Keyset Already Exists" for a new keyset: one button.
    virtual void tellKeysetExists(QWidget* parent, const std::string& name);
    // "Keyset Already Exists" for an import: true for "Replace Existing Keyset".
    virtual bool askReplaceExisting(QWidget* parent, const std::string& name);
    // "Delete Keyset?": true for "Delete".
    virtual bool askDelete(QWidget* parent, const std::string& name);
    // A failure the user must hear of: what failed, and why.
    virtual void tellFailure(QWidget* parent, const QString& message, const QString& reason);
};

}  // namespace vnl::shell
