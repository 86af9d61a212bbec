// VNLController: keyset management. New, import, export, copy, paste, clear,
// delete, lock, owner, one-touch record, set-all and emulation; the driver
// gets every change to the keyset list at once ('VAdK', 'VUpK', 'VDlK') so
// that its indexes stay those of the model.
//
// An application has one keyset: a keyset is the application's when it has
// its signature or its bundle identifier, so a signed and an unsigned keyset
// of one desktop entry are one application's too. New and import refuse or
// replace a second one, and every change to the list is undoable, new and import included:
// were one left out, undoing the edits around it would bring back a keyset
// it had added again (a deleted keyset restored beside its re-import).

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>

#include "app/model/KeysetFile.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/KeysetPanels.h"
#include "app/shell/MainMenu.h"
#include "app/shell/VNLController.h"
#include "app/shell/about/VNLIconUtils.h"
#include "app/shell/VNLNotifications.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

// The clipboard format of a keyset: its dictionary as an XML property list.
constexpr char kKeysetPasteboardType[] = "VNLKeysetPbType";
constexpr int kNewKeysetIconSize = 32;

// Undo action names. Each undoable step registers its inverse under the same name, so the Undo and
// Redo titles stay the same through repeated undo and redo.
constexpr char kNewKeyset[] = "New Keyset";
constexpr char kImportKeyset[] = "Import Keyset";
constexpr char kDeleteKeyset[] = "Delete Keyset";
constexpr char kClearKeyset[] = "Clear Keyset";
constexpr char kPasteKeyset[] = "Paste Keyset";
constexpr char kDisableEmulation[] = "Disable Emulation";
constexpr char kChangeEmulationMode[] = "Change Emulation Mode";
// The emulation mode that means no emulation. handleEmulationMenu handles a request for it
// differently when the keyset currently emulates.
constexpr std::uint64_t kNoEmulation = 0;

// Titles for the "Set All Controls to" undo actions, indexed by action mode. handleSetAllMenuItems
// accepts only the modes 0 to 3, which are the indexes of this array.
const char* const kActionModeNames[] = {"Developer Mode", "Native MIDI", "Emulation",
                                        "Raw Ethernet"};

const std::uint32_t kUnknownSignature = app::VNLKeyset::kUnknownSignature;

// A signature of 0 or the unknown signature means the keyset is told apart by bundle identifier.
// Its menu item is then found by title instead of by signature.
bool matchedByBundleID(std::uint32_t signature) {
    return signature == 0 || signature == kUnknownSignature;
}

// A nameless keyset shows and logs as the empty string.
std::string nameOf(const app::VNLKeyset& keyset) {
    return keyset.name().value_or("");
}

// A keyset keeps its icon as PNG data within its size cap; none otherwise.
std::vector<std::uint8_t> pngOf(const QPixmap& icon) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Empty data results from a null pixmap, a buffer that won't open or a failed PNG encoding.
    if (icon.isNull() || !buffer.open(QIODevice::WriteOnly) || !icon.save(&buffer, "PNG")) {
        return {};
    }
    std::vector<std::uint8_t> png(bytes.begin(), bytes.end());
    // The cap is checked on the encoded bytes, so an icon that encodes too large also yields empty
    // data.
    return app::VNLKeyset::isAcceptableIcon(png) ? png : std::vector<std::uint8_t>{};
}

// Keeps a keyset for an undo entry until the entry runs (once).
using KeysetBox = std::shared_ptr<std::unique_ptr<app::VNLKeyset>>;

// The shared_ptr makes the undo closure copyable while the keyset stays move-only. Running the
// entry moves the keyset out and leaves the box empty, which is why it runs once.
KeysetBox box(std::unique_ptr<app::VNLKeyset> keyset) {
    return std::make_shared<std::unique_ptr<app::VNLKeyset>>(std::move(keyset));
}

}  // namespace

// ---- Helpers --------------------------------------------------------------------

void VNLController::setKeysetPanels(std::unique_ptr<KeysetPanels> panels) {
    keysetPanels_ = std::move(panels);
}

// Created with defaults on first use when none were set, so callers always get panels.
KeysetPanels& VNLController::keysetPanels() {
    if (!keysetPanels_) {
        keysetPanels_ = std::make_unique<KeysetPanels>();
    }
    return *keysetPanels_;
}

app::KeysetArchiveCheck VNLController::keysetArchiveCheck() const {
    // The base version logs the error and still returns a check built from constantServer() with
    // the other three fields zero, so import and paste go on with it.
    log::error("VNLController subclasses must override keysetArchiveCheck");
    return app::KeysetArchiveCheck({constantServer(), 0, 0, 0});
}

std::int64_t VNLController::indexOfMatchingKeyset(
    std::uint32_t signature, const std::optional<std::string>& bundleID) const {
    // A missing bundle identifier is looked up as the empty string. handleNewKeyset reads a
    // negative result as "no keyset for that application".
    return modelData_->indexOfKeysetForApplication(signature, bundleID.value_or(""));
}

std::unique_ptr<app::VNLKeyset> VNLController::keysetFromArchive(const plist::Dict& archive,
                                                                 const char* source) {
    // source names where the archive came from ("keyset file" or "clipboard") for the reader. The
    // result is null when no keyset can be built.
    return modelData_->createKeysetFromArchive(app::VNLArchiveReader(archive, source));
}

void VNLController::addKeysetAndSelect(std::unique_ptr<app::VNLKeyset> keyset,
                                       const std::string& undoName) {
    // Appends at the end (the current count) with no owner record, through the same restore path
    // that undoing a delete uses. Undoing a new or import therefore deletes the keyset again.
    undoableRestoreKeyset(std::move(keyset), modelData_->numberOfKeysets(), std::nullopt,
                          undoName);
}

bool VNLController::clipboardHasKeyset() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // False when there is no clipboard or it holds no data. Menu validation uses this to enable
    // Paste.
    return data && data->hasFormat(kKeysetPasteboardType);
}

// ---- New, import, export ----------------------------------------------------

void VNLController::handleNewKeyset() {
    if (!modelData_) {
        return;
    }
    // A cancelled chooser ends the command with nothing changed.
    const auto application = keysetPanels().chooseApplication(mainWindow_);
    if (!application) {
        return;
    }
    const workspace::AppIdentity identity = application->identity();
    // A second keyset for the application, matched by signature or bundle identifier, is refused
    // and the user is told.
    if (indexOfMatchingKeyset(identity.signature, identity.bundleId) >= 0) {
        log::info("new keyset: %s (%s) already has one", identity.name.c_str(),
                  identity.bundleId.c_str());
        keysetPanels().tellKeysetExists(mainWindow_, identity.name);
        return;
    }
    log::info("new keyset for %s (%s, signature %s)", identity.name.c_str(),
              identity.bundleId.c_str(), plist::fourCCToString(identity.signature).c_str());
    std::unique_ptr<app::VNLKeyset> keyset =
        modelData_->createKeysetWithName(identity.name, identity.signature, identity.bundleId);
    // No keyset is added if creation fails.
    if (!keyset) {
        return;
    }
    // The icon comes from the application's bundle at 32 by 32, and pngOf may drop it.
    keyset->setIcon(pngOf(VNLIconUtils::defaultIconUtils().iconForBundle(
        *application, kNewKeysetIconSize, kNewKeysetIconSize)));
    addKeysetAndSelect(std::move(keyset), kNewKeyset);
}

void VNLController::handleExportKeyset() {
    // Null when there is no model or nothing is selected, so the command does nothing.
    const app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    if (!keyset) {
        return;
    }
    const QString type = QString::fromStdString(keysetFileType());
    // The default file name is the keyset name plus "." plus the file type; for a keyset named
    // "Mixer" it starts "Mixer.".
    const QString defaultName = QString::fromStdString(nameOf(*keyset)) + "." + type;
    const auto file = keysetPanels().chooseExportFile(mainWindow_, defaultName, type);
    if (!file) {
        return;
    }
    plist::Dict dict;
    keyset->writeTo(dict);
    std::string problem;
    // On failure problem holds the reason, which is shown together with the full path.
    if (!app::KeysetFile::write(*file, dict, problem)) {
        log::error("export of keyset \"%s\" to %s failed: %s", nameOf(*keyset).c_str(),
                   file->c_str(), problem.c_str());
        keysetPanels().tellFailure(
            mainWindow_, tr("The keyset could not be exported"),
            tr("%1: %2").arg(QString::fromStdString(file->string()),
                             QString::fromStdString(problem)));
        return;
    }
    // The model is untouched, so export registers no undo.
    log::info("exported keyset \"%s\" to %s", nameOf(*keyset).c_str(), file->c_str());
}

void VNLController::handleImportKeyset() {
    if (!modelData_) {
        return;
    }
    const auto file =
        keysetPanels().chooseImportFile(mainWindow_, QString::fromStdString(keysetFileType()));
    if (!file) {
        return;
    }
    // read refuses files that fail keysetArchiveCheck and then leaves contents.keyset empty with a
    // problem. A keyset can still fail to build with no problem set, hence the generic reason
    // below.
    const app::KeysetFile::Contents contents = app::KeysetFile::read(*file, keysetArchiveCheck());
    std::unique_ptr<app::VNLKeyset> keyset =
        contents.keyset ? keysetFromArchive(*contents.keyset, "keyset file") : nullptr;
    if (!keyset) {
        const std::string why = contents.problem.empty() ? "no keyset could be built from it"
                                                         : contents.problem;
        log::error("refused keyset file %s: %s", file->c_str(), why.c_str());
        keysetPanels().tellFailure(
            mainWindow_, tr("The file is not a keyset"),
            tr("%1: %2").arg(QString::fromStdString(file->filename().string()),
                             QString::fromStdString(why)));
        return;
    }
    const std::string name = nameOf(*keyset);
    // Every keyset for the application is collected, not just the first, so a pair that already
    // exists can be refused.
    const std::vector<std::int64_t> matching = modelData_->indexesOfKeysetsForApplication(
        keyset->signature(), keyset->bundleID().value_or(""));
    if (matching.empty()) {
        log::info("imported keyset \"%s\" from %s", name.c_str(), file->c_str());
        addKeysetAndSelect(std::move(keyset), kImportKeyset);
        return;
    }
    // The replacement takes the place of the first match, keeping its position in the list.
    const std::int64_t existing = matching.front();
    if (!mayBeReplacedByImport(matching, name)) {
        return;
    }
    if (!keysetPanels().askReplaceExisting(mainWindow_, name)) {
        return;
    }
    log::info("imported keyset \"%s\" from %s in place of keyset %lld", name.c_str(),
              file->c_str(), static_cast<long long>(existing));
    // The replacement goes through the swap path, so undo puts the replaced keyset back at the
    // same index.
    undoableSwapKeyset(std::move(keyset), existing, kImportKeyset);
}

// Replacing one of two keysets of an application would still leave it two,
// and a locked keyset changes only once it is unlocked: both are refused
// with the reason.
bool VNLController::mayBeReplacedByImport(const std::vector<std::int64_t>& matching,
                                          const std::string& name) {
    // matching is never empty here; the caller returns earlier when it is.
    const app::VNLKeyset& existing = *modelData_->keysetAtIndex(matching.front());
    QString why;
    // With two or more matches, the first two are named in the reason.
    if (matching.size() > 1) {
        why = tr("The keysets \"%1\" and \"%2\" are both for that application: delete one "
                 "of them first.")
                  .arg(QString::fromStdString(nameOf(existing)),
                       QString::fromStdString(nameOf(*modelData_->keysetAtIndex(matching[1]))));
    } else if (existing.locked()) {
        why = tr("The keyset \"%1\" for that application is locked: unlock it first to "
                 "replace it.")
                  .arg(QString::fromStdString(nameOf(existing)));
    } else {
        return true;
    }
    log::info("import of keyset \"%s\" refused: %s", name.c_str(), why.toStdString().c_str());
    keysetPanels().tellFailure(mainWindow_, tr("The keyset could not be imported"), why);
    return false;
}

// ---- Clipboard ------------------------------------------------------------------

void VNLController::handleCopyKeyset() {
    const app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // No selection or no clipboard leaves the clipboard as it was.
    if (!keyset || !clipboard) {
        return;
    }
    plist::Dict dict;
    keyset->writeTo(dict);
    // The keyset is written as its serialized dictionary. The clipboard takes ownership of the
    // QMimeData, hence release().
    const std::string text = app::KeysetFile::serialize(dict);
    auto data = std::make_unique<QMimeData>();
    data->setData(kKeysetPasteboardType, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    clipboard->setMimeData(data.release());
}

void VNLController::handlePasteKeyset() {
    // Paste targets the keyset at selectedKeyset_, and it is replaced in place.
    const app::VNLKeyset* target = modelData_ ? modelData_->keysetAtIndex(selectedKeyset_) : nullptr;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!target || !data || !data->hasFormat(kKeysetPasteboardType)) {
        return;
    }
    const QByteArray bytes = data->data(kKeysetPasteboardType);
    // Clipboard data passes the same archive check as a keyset file.
    const app::KeysetFile::Contents contents = app::KeysetFile::parse(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        keysetArchiveCheck());
    std::unique_ptr<app::VNLKeyset> keyset =
        contents.keyset ? keysetFromArchive(*contents.keyset, "clipboard") : nullptr;
    if (!keyset) {
        log::error("refused the clipboard's keyset: %s", contents.problem.c_str());
        keysetPanels().tellFailure(mainWindow_, tr("The clipboard holds no usable keyset"),
                                   QString::fromStdString(contents.problem));
        return;
    }
    // Everything but the identity comes from the copy.
    keyset->setName(target->name());
    keyset->setSignature(target->signature());
    keyset->setBundleID(target->bundleID());
    keyset->setEmulationMode(target->emulationMode());
    keyset->setIcon(target->icon());
    keyset->setTargetID(target->targetID());
    // The swap makes paste undoable, and undo brings back the target's former contents.
    swapInKeyset(std::move(keyset), kPasteKeyset);
}

// ---- Replacing, deleting ------------------------------------------------------

void VNLController::swapInKeyset(std::unique_ptr<app::VNLKeyset> keyset,
                                 const std::string& undoName) {
    // A null keyset is ignored; otherwise it replaces the keyset at the current selection.
    if (keyset) {
        undoableSwapKeyset(std::move(keyset), selectedKeyset_, undoName);
    }
}

void VNLController::handleClearKeyset() {
    const app::VNLKeyset* old = modelData_ ? modelData_->keysetAtIndex(selectedKeyset_) : nullptr;
    if (!old) {
        return;
    }
    std::unique_ptr<app::VNLKeyset> keyset =
        modelData_->createKeysetWithName(old->name(), old->signature(), old->bundleID());
    if (!keyset) {
        return;
    }
    keyset->setEmulationMode(old->emulationMode());
    // A cleared keyset is still the same application's: its picture and its
    // relay identifier stay.
    keyset->setIcon(old->icon());
    keyset->setTargetID(old->targetID());
    swapInKeyset(std::move(keyset), kClearKeyset);
}

void VNLController::handleSetAllMenuItems(std::int64_t mode) {
    const app::VNLKeyset* old = modelData_ ? modelData_->selectedKeyset() : nullptr;
    // The mode must index kActionModeNames, so -1 or 4 do nothing.
    if (!old || mode < 0 || mode >= static_cast<std::int64_t>(std::size(kActionModeNames))) {
        return;
    }
    // The emulation mode is set again explicitly after copying the properties, then every control
    // is switched to the mode.
    std::unique_ptr<app::VNLKeyset> keyset = modelData_->createKeysetWithPropertiesOfKeyset(*old);
    if (!keyset) {
        return;
    }
    keyset->setEmulationMode(old->emulationMode());
    keyset->setAllControlsToActionMode(mode);
    // For example, mode 3 gives the undo name "Set All Controls to Raw Ethernet".
    swapInKeyset(std::move(keyset),
                 std::string("Set All Controls to ") + kActionModeNames[static_cast<std::size_t>(mode)]);
}

void VNLController::undoableSwapKeyset(std::unique_ptr<app::VNLKeyset> keyset, std::int64_t index,
                                       const std::string& undoName) {
    // An index with no keyset does nothing. An undo entry whose index no longer exists is then a
    // no-op.
    if (!keyset || !modelData_ || !modelData_->keysetAtIndex(index)) {
        return;
    }
    // The replaced keyset is kept for the undo entry.
    std::unique_ptr<app::VNLKeyset> previous =
        modelData_->replaceKeysetAtIndex(index, std::move(keyset));
    notifyKeysetSummaryNeedsUpdate();
    notifyOfRemoteControlChange(selectedControl_, selectedGroup_, true);
    setSelectedKeyset(index);
    updateKeysetsMenu();
    // Undoing a swap is a swap that puts the previous keyset back, and that swap registers the
    // current one in turn, so redo alternates. The index recorded with the entry is the keyset it
    // changes.
    undoManager_.registerUndo([this, kept = box(std::move(previous)), index, undoName] {
        undoableSwapKeyset(std::move(*kept), index, undoName);
    }, index);
    undoManager_.setActionName(undoName);
    if (messenger_) {
        // The driver gets the new keyset at the same index, keeping its list aligned with the
        // model.
        messenger_->sendUpdateKeysetMessage(index, *modelData_->keysetAtIndex(index));
    }
    modelDidChange();
}

void VNLController::handleDeleteKeyset() {
    const app::VNLKeyset* keyset = modelData_ ? modelData_->keysetAtIndex(selectedKeyset_) : nullptr;
    // Deletion happens only after the user confirms by name.
    if (keyset && keysetPanels().askDelete(mainWindow_, nameOf(*keyset))) {
        undoableDeleteKeyset(selectedKeyset_, kDeleteKeyset);
    }
}

void VNLController::undoableDeleteKeyset(std::int64_t index, const std::string& undoName) {
    if (!modelData_ || !modelData_->keysetAtIndex(index)) {
        return;
    }
    // Owner state is read before deleting, to tell whether this deletion removed the owner.
    const bool hadOwner = modelData_->controlSurfaceHasOwnerKeyset();
    const OwnerRecord ownerBefore{modelData_->ownerKeysetBundleID(),
                                  modelData_->ownerKeysetSignature()};
    // The keyset at the index, whatever is selected now: a redo after the
    // user selected another keyset deletes the keyset it deleted first.
    std::unique_ptr<app::VNLKeyset> removed = modelData_->deleteKeysetAtIndex(index);
    log::info("deleted keyset %lld \"%s\"", static_cast<long long>(index), nameOf(*removed).c_str());
    std::optional<OwnerRecord> owner;
    if (messenger_) {
        // The driver hears of the deletion before the owner change, in the same order the model
        // changed.
        messenger_->sendDeleteKeysetMessage(index);
    }
    // The owner record is kept only when this deletion cleared the owner. Otherwise it stays
    // empty, so the restoring undo sets no owner.
    if (hadOwner && !modelData_->controlSurfaceHasOwnerKeyset()) {
        owner = ownerBefore;
        if (messenger_) {
            messenger_->sendOwnerKeysetChange(false, {}, 0);
        }
    }
    // The selection stays on the keyset it was on; when that one went, on
    // the one that took its place, or the last.
    std::int64_t selection = selectedKeyset_;
    // For example, with 3 selected, deleting 1 gives 2. With 1 selected, deleting 1 keeps 1, now
    // the next keyset. Deleting 1 of 2 gives min(1, 0) = 0. An empty list still gives 0.
    if (selection > index) {
        --selection;
    }
    selection = std::min(selection, modelData_->numberOfKeysets() - 1);
    setSelectedKeyset(std::max<std::int64_t>(selection, 0));
    updateKeysetsMenu();
    // Undo restores the keyset at its old index with its owner record. No keyset index goes with
    // this entry, unlike the swap and restore entries.
    undoManager_.registerUndo([this, kept = box(std::move(removed)), index, owner, undoName] {
        undoableRestoreKeyset(std::move(*kept), index, owner, undoName);
    }, std::nullopt);
    undoManager_.setActionName(undoName);
    notifyWithMessage(notification::VNLKeysetCountChange{});
    modelDidChange();
}

void VNLController::undoableRestoreKeyset(std::unique_ptr<app::VNLKeyset> keyset,
                                          std::int64_t index, std::optional<OwnerRecord> owner,
                                          const std::string& undoName) {
    if (!keyset || !modelData_) {
        return;
    }
    // The index is clamped to 0 through count, so 7 with 5 keysets inserts at 5 (appends).
    index = std::clamp<std::int64_t>(index, 0, modelData_->numberOfKeysets());
    modelData_->insertKeyset(std::move(keyset), index);
    if (messenger_) {
        // The driver adds at the same index it was given, after the model insert.
        messenger_->sendAddKeysetMessage(index, *modelData_->keysetAtIndex(index));
    }
    // Only an undone deletion that cleared the owner passes a record. Then the owner is set back
    // with the recorded bundle identifier and signature.
    if (owner) {
        modelData_->setHasOwnerKeyset(true, owner->bundleID, owner->signature);
        if (messenger_) {
            messenger_->sendOwnerKeysetChange(true, owner->bundleID.value_or(""), owner->signature);
        }
    }
    setSelectedKeyset(index);
    updateKeysetsMenu();
    // Undoing a restore deletes at the same index, and that delete registers a restore, so redo
    // works.
    undoManager_.registerUndo([this, index, undoName] { undoableDeleteKeyset(index, undoName); },
                              index);
    undoManager_.setActionName(undoName);
    notifyWithMessage(notification::VNLKeysetCountChange{});
    modelDidChange();
}

// ---- Keyset settings ----------------------------------------------------------

void VNLController::handleLockUnlockMenu() {
    const app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    if (keyset) {
        // The menu toggles the lock, while the button sets the state it is given.
        setKeysetLockState(!keyset->locked());
        modelDidChange();
    }
}

void VNLController::handleLockUnlockButton(bool locked) {
    setKeysetLockState(locked);
    modelDidChange();
}

void VNLController::handleOwnerMenu() {
    const app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    if (!keyset) {
        return;
    }
    // The command toggles ownership. Any existing owner is cleared whichever keyset is selected;
    // otherwise the selected keyset becomes owner by bundle identifier and signature. No undo is
    // registered.
    if (modelData_->controlSurfaceHasOwnerKeyset()) {
        modelData_->setHasOwnerKeyset(false, std::nullopt, 0);
        if (messenger_) {
            messenger_->sendOwnerKeysetChange(false, {}, 0);
        }
    } else {
        modelData_->setHasOwnerKeyset(true, keyset->bundleID(), keyset->signature());
        if (messenger_) {
            messenger_->sendOwnerKeysetChange(true, keyset->bundleID().value_or(""),
                                              keyset->signature());
        }
    }
    modelDidChange();
}

void VNLController::handleSetOneTouchRecord() {
    if (app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr) {
        // Toggles the selected keyset's flag; handleDefaultOneTouchRecord below toggles the
        // model-wide default instead.
        keyset->setOneTouchRecord(!keyset->oneTouchRecord());
        modelDidChange();
    }
}

void VNLController::handleDefaultOneTouchRecord() {
    if (modelData_) {
        modelData_->setOneTouchRecordDefault(!modelData_->oneTouchRecordDefault());
        modelDidChange();
    }
}

void VNLController::handleEmulationMenu(std::int64_t mode) {
    app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    if (!keyset || mode < 0) {
        return;
    }
    // A non-zero mode, or 0 on a keyset without emulation, is a plain mode change. Mode 0 on an
    // emulating keyset instead swaps in copyWithoutEmulation, so undo brings back the keyset with
    // its emulation settings.
    if (static_cast<std::uint64_t>(mode) != kNoEmulation || keyset->emulationMode() == kNoEmulation) {
        undoableSetEmulationMode(selectedKeyset_, static_cast<std::uint64_t>(mode));
        return;
    }
    swapInKeyset(keyset->copyWithoutEmulation(), kDisableEmulation);
    // The swap path sends no emulation notification or driver message, so they are sent here.
    notifyWithMessage(notification::VNLEmulChg{});
    if (messenger_) {
        messenger_->sendEmulationModeMessage(kNoEmulation);
    }
}

// The driver takes the mode for the keyset it edits: an undo or redo selects
// the keyset first.
void VNLController::undoableSetEmulationMode(std::int64_t index, std::uint64_t mode) {
    app::VNLKeyset* keyset = modelData_ ? modelData_->keysetAtIndex(index) : nullptr;
    if (!keyset) {
        return;
    }
    // The driver applies the mode to the keyset it edits, so the target is selected first.
    if (index != selectedKeyset_) {
        setSelectedKeyset(index);
    }
    const std::uint64_t previous = keyset->emulationMode();
    keyset->setEmulationMode(mode);
    // Undo is registered and the model marked changed only when the mode actually changes. The
    // notification and driver message go out on every call.
    if (previous != mode) {
        undoManager_.registerUndo(
            [this, index, previous] { undoableSetEmulationMode(index, previous); }, index);
        undoManager_.setActionName(kChangeEmulationMode);
        modelDidChange();
    }
    notifyWithMessage(notification::VNLEmulChg{});
    if (messenger_) {
        messenger_->sendEmulationModeMessage(mode);
    }
}

// ---- The keysets menu ------------------------------------------------------------

void VNLController::setKeysetsMenu(QMenu* menu) {
    // The menu is rebuilt right away for the current keysets.
    keysetsMenu_ = menu;
    updateKeysetsMenu();
}

void VNLController::titleKeysetMenuItem(QAction& item, const app::VNLKeyset& keyset) {
    // Signature 0 is tagged as unknown, so a click looks the keyset up by title.
    const std::uint32_t tag = keyset.signature() == 0 ? kUnknownSignature : keyset.signature();
    item.setText(QString::fromStdString(nameOf(keyset)));
    item.setEnabled(true);
    MainMenu::bind(item, MenuAction::handleKeysetsMenu, tag);
}

void VNLController::appendKeysetMenuItem(std::int64_t index) {
    QAction* item = keysetsMenu_->addAction(QString());
    titleKeysetMenuItem(*item, *modelData_->keysetAtIndex(index));
    // Tag and title are read back from the item when it fires, not captured here.
    // updateKeysetsMenu retitles items for other keysets later, so captured values would go stale.
    connect(item, &QAction::triggered, this, [this, item] {
        MenuItem described;
        if (MainMenu::describe(*item, described)) {
            handleKeysetsMenu(static_cast<std::uint32_t>(described.tag), described.title);
        }
    });
}

void VNLController::updateKeysetsMenu() {
    if (!keysetsMenu_ || !modelData_) {
        return;
    }
    // Items 0 and 1 are not keysets; item i shows keyset i-1 from i = 2 on, and keyset 0 gets no
    // item. With 2 items and 3 keysets, keysets 1 and 2 are appended as items 2 and 3. Going back
    // to 2 keysets, item 2 is retitled and item 3 removed.
    const std::int64_t keysets = modelData_->numberOfKeysets();
    const QList<QAction*> items = keysetsMenu_->actions();
    const std::int64_t count = items.size();
    // Existing keyset items are retitled in place.
    for (std::int64_t i = 2; i <= std::min(count - 1, keysets); ++i) {
        titleKeysetMenuItem(*items[i], *modelData_->keysetAtIndex(i - 1));
    }
    // Surplus items are removed from the end. deleteLater defers deletion because an item may be
    // the one that triggered this update.
    for (std::int64_t i = count - 1; i > keysets; --i) {
        QAction* item = items[i];
        keysetsMenu_->removeAction(item);
        item->deleteLater();
    }
    // Items are appended for keysets that have none yet.
    for (std::int64_t i = std::max<std::int64_t>(count, 1); i <= keysets; ++i) {
        appendKeysetMenuItem(i - 1);
    }
}

void VNLController::handleKeysetsMenu(std::uint32_t tag, const std::string& title) {
    if (!modelData_) {
        return;
    }
    std::int64_t index = -1;
    // Keysets told apart by bundle identifier are matched by title. Of two with the same name, the
    // first is selected.
    if (tag == kUnknownSignature) {
        for (std::int64_t i = 0; i < modelData_->numberOfKeysets(); ++i) {
            const app::VNLKeyset& keyset = *modelData_->keysetAtIndex(i);
            if (matchedByBundleID(keyset.signature()) && nameOf(keyset) == title) {
                index = i;
                break;
            }
        }
    } else {
        index = modelData_->indexOfKeysetWithSignature(tag);
    }
    // No match leaves the selection unchanged.
    if (index >= 0) {
        setSelectedKeyset(index);
    }
}

}  // namespace vnl::shell
