// Keyset management through the controller: new, import and export, copy and
// paste, delete with undo and redo, owner and emulation. The dialogs answer
// from the test; the driver's messages are checked on the fake port.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "app/model/KeysetFile.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/KeysetPanels.h"
#include "app/shell/VNLNotifications.h"
#include "tests/app/shell/EditFixture.h"

namespace vnl::shell::test {
namespace {

using namespace common::message;
namespace fs = std::filesystem;

// Answers every dialog as the test says and records what was asked.
class ScriptedPanels : public KeysetPanels {
  public:
    // The entry chooseApplication hands back; left empty, the controller is given no application.
    std::optional<workspace::DesktopEntry> application;
    std::optional<fs::path> importFile;
    std::optional<fs::path> exportFile;
    // What askReplaceExisting answers; false by default, so an import that would replace a keyset
    // is refused unless a test agrees.
    bool replace = false;
    // What askDelete answers; true by default, so a delete test needs no setup to go through.
    bool remove = true;
    // Each question asked, in order, as a verb and the keyset or file name, such as "delete
    // Bravo"; the two choose-file calls that take no name are not recorded.
    std::vector<std::string> asked;
    // Each reported failure as "message: reason", so a test can match the start or a part of the
    // text.
    std::vector<std::string> failures;

    std::optional<workspace::DesktopEntry> chooseApplication(QWidget*) override {
        return application;
    }
    std::optional<fs::path> chooseImportFile(QWidget*, const QString&) override {
        return importFile;
    }
    std::optional<fs::path> chooseExportFile(QWidget*, const QString& name,
                                             const QString&) override {
        asked.push_back("export as " + name.toStdString());
        return exportFile;
    }
    void tellKeysetExists(QWidget*, const std::string& name) override {
        asked.push_back("exists " + name);
    }
    bool askReplaceExisting(QWidget*, const std::string& name) override {
        asked.push_back("replace " + name);
        return replace;
    }
    bool askDelete(QWidget*, const std::string& name) override {
        asked.push_back("delete " + name);
        return remove;
    }
    void tellFailure(QWidget*, const QString& message, const QString& reason) override {
        failures.push_back(message.toStdString() + ": " + reason.toStdString());
    }
};

// Turns four characters into a signature; the fixture uses the first four letters of a keyset's
// name, so "Charlie" gets "Char".
std::uint32_t fourCC(const char* text) {
    return plist::fourCCFromString(text);
}

// Gives empty text when the key is absent or holds no string, so comparisons need no null check.
std::string textIn(const plist::Dict& dict, const char* key) {
    const std::string* text = dict.string(key);
    return text ? *text : std::string();
}

// The keyset's whole archived form; comparing two of these tells whether anything in a keyset
// changed, including names, locks and controls.
plist::Dict archiveOf(const app::VNLKeyset& keyset) {
    plist::Dict dict;
    keyset.writeTo(dict);
    return dict;
}

class KeysetManagementTest : public EditFixture {
  protected:
    // The fixture's list is Default, Alpha, Bravo, Charlie, Delta at indexes 0 to 4, and index
    // expectations in the tests count on that order.
    void SetUp() override {
        EditFixture::SetUp();
        // The controller owns the panels; the raw pointer stays usable while the controller keeps
        // them.
        auto owned = std::make_unique<ScriptedPanels>();
        panels = owned.get();
        controller->setKeysetPanels(std::move(owned));
        for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) {
            model().addKeysetWithName(name, fourCC((std::string(name).substr(0, 4)).c_str()));
        }
        // The menu is rebuilt for the added keysets, and the driver's messages cleared, so every
        // test counts its own messages from one.
        controller->updateKeysetsMenu();
        driver.clear();
    }

    app::VNLModelData& model() { return *controller->modelData(); }

    // A keyset without a name shows as empty text.
    std::vector<std::string> names() {
        std::vector<std::string> list;
        for (const auto& keyset : model().keysets()) {
            list.push_back(keyset->name().value_or(""));
        }
        return list;
    }

    // Gives -1 when the n-th message carries no keyset index, which no expected index equals.
    std::int64_t keysetIndexIn(std::uint32_t code, std::size_t n) {
        return waitForSent(code, n).int64(common::VNL_Key_KeysetIndex).value_or(-1);
    }

    // Paths under the fixture's state folder, so the files of one test stay apart from the user's.
    fs::path file(const char* name) { return folders.state() / name; }

    // Binary mode writes the text byte for byte, with no line-ending change.
    void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    ScriptedPanels* panels = nullptr;
};

// Bravo is at index 2; after it is deleted index 2 stays selected and is now Charlie.
TEST_F(KeysetManagementTest, DeletingAndItsUndoKeepTheDriversIndexesAndTheSelection) {
    controller->setSelectedKeyset(2);
    controller->handleDeleteKeyset();
    EXPECT_EQ(panels->asked, (std::vector<std::string>{"delete Bravo"}));
    EXPECT_EQ(keysetIndexIn(kDeleteKeyset, 1), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Alpha", "Charlie", "Delta"}));
    EXPECT_EQ(controller->selectedKeyset(), 2);

    // Undo adds Bravo back at the same index, so the driver's list is again in the model's order.
    controller->undoManager().undo();
    EXPECT_EQ(keysetIndexIn(kAddKeyset, 1), 2);
    EXPECT_EQ(textIn(waitForSent(kAddKeyset, 1), common::VNL_Key_Name), "Bravo");
    EXPECT_EQ(controller->selectedKeyset(), 2);

    // Redo after another keyset was selected deletes Bravo again, and the
    // selection stays on the keyset the user chose.
    controller->setSelectedKeyset(4);
    // Redo deletes index 2 again; the selection follows Delta, which moves from index 4 to 3.
    controller->undoManager().redo();
    EXPECT_EQ(keysetIndexIn(kDeleteKeyset, 2), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Alpha", "Charlie", "Delta"}));
    EXPECT_EQ(model().selectedKeyset()->name(), "Delta");

    // The last keyset: the one before it is selected.
    controller->handleDeleteKeyset();
    // Delta is last at index 3; with it gone Default, Alpha and Charlie remain and Charlie, at 2,
    // is selected.
    EXPECT_EQ(keysetIndexIn(kDeleteKeyset, 3), 3);
    EXPECT_EQ(controller->selectedKeyset(), 2);
    // Four menu actions for three keysets: the first action is not a keyset title, as menuTitles
    // shows by skipping it.
    EXPECT_EQ(controller->keysetsMenu()->actions().size(), 4);
}

// Charlie, at index 3, is made the owner; the three owner messages are then on, off after the
// delete, and on again with the signature "Char" after the undo.
TEST_F(KeysetManagementTest, DeletingTheOwnerTellsTheDriverAndUndoMakesItTheOwnerAgain) {
    controller->setSelectedKeyset(3);
    controller->handleOwnerMenu();
    EXPECT_EQ(waitForSent(kOwnerKeyset, 1).boolean(common::VNL_Key_HasOwnerKeyset), true);
    controller->handleDeleteKeyset();
    EXPECT_EQ(waitForSent(kOwnerKeyset, 2).boolean(common::VNL_Key_HasOwnerKeyset), false);
    EXPECT_FALSE(model().controlSurfaceHasOwnerKeyset());
    controller->undoManager().undo();
    const plist::Dict restored = waitForSent(kOwnerKeyset, 3);
    EXPECT_EQ(restored.boolean(common::VNL_Key_HasOwnerKeyset), true);
    EXPECT_EQ(textIn(restored, common::VNL_Key_OwnerKeysetSignature), "Char");
    EXPECT_TRUE(model().controlSurfaceHasOwnerKeyset());
    EXPECT_EQ(model().ownerKeysetSignature(), fourCC("Char"));
}

// The user name on a control and the lock change Bravo's archive, so the equality check after
// import covers them too.
TEST_F(KeysetManagementTest, AnExportedKeysetImportsAsAnEqualKeyset) {
    controller->setSelectedKeyset(2);
    model().keysetAtIndex(2)->controlForLayer(1, 0, 3)->setUserName("Marker");
    model().keysetAtIndex(2)->setLocked(true);
    const plist::Dict before = archiveOf(*model().keysetAtIndex(2));
    // The export folder is made first so only the export itself can fail.
    fs::create_directories(file("exports"));
    panels->exportFile = file("exports/Bravo.TsKs");
    // A file of the user's that happens to be named like a temporary.
    fs::path users = *panels->exportFile;
    users += ".tmp";
    writeFile(users, "the user's");
    controller->handleExportKeyset();
    EXPECT_EQ(panels->asked, (std::vector<std::string>{"export as Bravo.TsKs"}));
    ASSERT_TRUE(fs::exists(*panels->exportFile));
    // The folder must hold just the export and the user's file: no temporary left behind and the
    // user's file not taken as one.
    std::set<fs::path> folder;
    for (const auto& entry : fs::directory_iterator(panels->exportFile->parent_path())) {
        folder.insert(entry.path());
    }
    EXPECT_EQ(folder, (std::set<fs::path>{*panels->exportFile, users})) << "nothing left behind";
    // The user's file must still hold its own text, not the exported keyset.
    std::ifstream kept(users);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's");

    // Import as new: the keyset is gone from the list first.
    controller->undoableDeleteKeyset(2, "Delete Keyset");
    // Cleared so the first add message is the import's own.
    driver.clear();
    panels->importFile = panels->exportFile;
    controller->handleImportKeyset();
    // Appended after the four keysets left, at index 4, and selected.
    EXPECT_EQ(keysetIndexIn(kAddKeyset, 1), 4);
    EXPECT_EQ(controller->selectedKeyset(), 4);
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(4)), before);
    // The new keyset's title is appended at the end of the menu.
    EXPECT_EQ(controller->keysetsMenu()->actions().back()->text(), "Bravo");
}

TEST_F(KeysetManagementTest, ImportingAnExistingApplicationsKeysetAsksBeforeReplacing) {
    // Charlie's archive under a new name keeps signature "Char", so the import matches the
    // existing Charlie at index 3.
    plist::Dict imported = archiveOf(*model().keysetAtIndex(3));
    imported.set(common::VNL_Key_Name, "Charlie 2");
    panels->importFile = file("Charlie.TsKs");
    writeFile(*panels->importFile, app::KeysetFile::serialize(imported));

    panels->replace = false;
    controller->handleImportKeyset();
    // Time for any message the refused import might still send, so the zero counts below mean
    // nothing was sent.
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(driver.count(kUpdateKeyset), 0u);
    EXPECT_EQ(driver.count(kAddKeyset), 0u);
    EXPECT_EQ(model().numberOfKeysets(), 5);

    panels->replace = true;
    controller->handleImportKeyset();
    // Replacing sends an update for index 3, not an add, and the count stays at five.
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 1), 3);
    EXPECT_EQ(model().numberOfKeysets(), 5);
    EXPECT_EQ(controller->selectedKeyset(), 3);
    EXPECT_EQ(model().keysetAtIndex(3)->name(), "Charlie 2");
    // The question is asked under the imported name both times, refused and then accepted.
    EXPECT_EQ(panels->asked,
              (std::vector<std::string>{"replace Charlie 2", "replace Charlie 2"}));
}

TEST_F(KeysetManagementTest, ImportNeverReplacesALockedKeysetOrOneOfTwo) {
    // A list stored before keysets were matched by bundle identifier too:
    // Charlie's application also has the unsigned keyset Sound.
    model().addKeysetWithName("Sound", app::VNLKeyset::kUnknownSignature,
                              std::string("org.example.Sound"));
    // Six keysets now: Sound, added last, has the bundle identifier and no signature.
    controller->updateKeysetsMenu();
    const struct {
        const char* label;
        const char* bundleID;
        bool lockCharlie;
        const char* reason;
    } cases[] = {
        {"locked", "", true, "The keyset \"Charlie\" for that application is locked"},
        {"one of two", "org.example.Sound", false,
         "The keysets \"Charlie\" and \"Sound\" are both for that application"},
    };
    panels->replace = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set on every pass, so the second case runs with Charlie unlocked again.
        model().keysetAtIndex(3)->setLocked(c.lockCharlie);
        const plist::Dict charlie = archiveOf(*model().keysetAtIndex(3));
        plist::Dict imported = charlie;
        imported.set(common::VNL_Key_Name, "Charlie 2");
        imported.set(common::VNL_Key_AppBundleID, c.bundleID);
        panels->importFile = file("Charlie.TsKs");
        writeFile(*panels->importFile, app::KeysetFile::serialize(imported));
        panels->failures.clear();
        panels->asked.clear();
        controller->handleImportKeyset();
        // Refused with one failure and no question: the user is not asked to replace a keyset that
        // cannot be replaced.
        ASSERT_EQ(panels->failures.size(), 1u);
        EXPECT_NE(panels->failures[0].find(c.reason), std::string::npos) << panels->failures[0];
        EXPECT_TRUE(panels->asked.empty()) << panels->asked.front();
        // Charlie is unchanged, nothing was added, and no undo step was recorded.
        EXPECT_EQ(archiveOf(*model().keysetAtIndex(3)), charlie);
        EXPECT_EQ(model().numberOfKeysets(), 6);
        EXPECT_FALSE(controller->undoManager().canUndo());
    }
    // Waits once for late messages from either case before checking none was sent.
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(driver.count(kUpdateKeyset) + driver.count(kAddKeyset), 0u);
}

TEST_F(KeysetManagementTest, MalformedKeysetFilesAreRefusedWithoutAChange) {
    // Alpha's good archive; each bad file below is this archive with one change, so only that
    // change can be why it is refused.
    const plist::Dict good = archiveOf(*model().keysetAtIndex(1));
    auto with = [&](const std::function<void(plist::Dict&)>& change) {
        plist::Dict copy = good;
        change(copy);
        return app::KeysetFile::serialize(copy);
    };
    // The first entry of the Layers array; it is read without checks, since Alpha's archive holds
    // at least one layer.
    auto firstLayer = [](plist::Dict& d) -> plist::Dict& {
        return *(*d.find(common::VNL_Key_Layers)->array())[0].dict();
    };
    // The first control of the first group of the first layer.
    auto firstControl = [&](plist::Dict& d) -> plist::Dict& {
        plist::Array& groups = *firstLayer(d).find(common::VNL_Key_Groups)->array();
        return *(*groups[0].array())[0].dict();
    };
    const std::vector<std::pair<const char*, std::string>> files = {
        {"not a property list", "Alpha"},
        {"an array", "<plist version=\"1.0\"><array/></plist>"},
        {"an entity", "<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><dict/></plist>"},
        {"no signature", with([](plist::Dict& d) { d.erase(common::VNL_Key_Signature); })},
        {"five layers", with([](plist::Dict& d) {
             // Appends a copy of the first layer, one more layer than the archive holds.
             plist::Array& layers = *d.find(common::VNL_Key_Layers)->array();
             layers.push_back(layers[0]);
         })},
        {"too many controls", with([&](plist::Dict& d) {
             // Doubles the first group by appending a copy of all its controls.
             plist::Array& groups = *firstLayer(d).find(common::VNL_Key_Groups)->array();
             plist::Array& m = *groups[0].array();
             m.insert(m.end(), m.begin(), m.end());
         })},
        {"unknown action type", with([&](plist::Dict& d) {
             plist::Dict action;
             // An action type the reader does not know; the same for the control type below.
             action.set(common::VNL_Key_ActionType, std::int64_t{0x7777});
             firstControl(d).set(common::VNL_Key_Action, action);
         })},
        {"unknown control type", with([&](plist::Dict& d) {
             firstControl(d).set(common::VNL_Key_Type, std::int64_t{99});
         })},
        {"huge text", with([&](plist::Dict& d) {
             // A user name of 100000 characters.
             firstControl(d).set(common::VNL_Key_UserName, std::string(100000, 'x'));
         })},
        {"icon that is not PNG", with([](plist::Dict& d) {
             // Icon data that begins with GIF header bytes instead of PNG ones.
             d.set(std::string(app::VNL_Key_AppIcon), plist::Data{{'G', 'I', 'F', '8', '9', 'a'}});
         })},
    };
    const std::vector<std::string> before = names();
    panels->replace = true;
    // Every file is refused with one failure whose text starts with the fixed prefix and the file
    // name, and the list of keysets stays as it was.
    for (const auto& [label, text] : files) {
        SCOPED_TRACE(label);
        panels->failures.clear();
        panels->importFile = file("bad.TsKs");
        writeFile(*panels->importFile, text);
        controller->handleImportKeyset();
        ASSERT_EQ(panels->failures.size(), 1u);
        // rfind from position 0 equals 0 only when the failure begins with the prefix.
        EXPECT_EQ(panels->failures[0].rfind("The file is not a keyset: bad.TsKs: ", 0), 0u)
            << panels->failures[0];
        EXPECT_EQ(names(), before);
    }
    // Refused files leave Alpha, the keyset they came from, whole.
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(1)), good);
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(driver.count(kUpdateKeyset) + driver.count(kAddKeyset), 0u);
}

TEST_F(KeysetManagementTest, PasteKeepsTheTargetsIdentityAndUndoPutsTheOldKeysetBack) {
    controller->setSelectedKeyset(1);
    model().keysetAtIndex(1)->controlForLayer(0, 0, 0)->setUserName("From Alpha");
    // The paste item, checked for being enabled before and after a keyset is on the clipboard.
    MenuItem paste{MenuAction::handlePasteKeyset};
    // Plain text is not a keyset, so paste is disabled.
    QGuiApplication::clipboard()->setText("plain text");
    EXPECT_FALSE(controller->validateMenuItem(paste));
    controller->handleCopyKeyset();
    controller->setSelectedKeyset(3);
    EXPECT_TRUE(controller->validateMenuItem(paste));
    const plist::Dict charlie = archiveOf(*model().keysetAtIndex(3));

    // Pasting onto Charlie replaces its controls with Alpha's but keeps Charlie's name and
    // signature, and sends an update for index 3.
    controller->performMenuAction(MenuAction::handlePasteKeyset, 0);
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 1), 3);
    const app::VNLKeyset& pasted = *model().keysetAtIndex(3);
    EXPECT_EQ(pasted.name(), "Charlie");
    EXPECT_EQ(pasted.signature(), fourCC("Char"));
    EXPECT_EQ(pasted.controlForLayer(0, 0, 0)->userName(), "From Alpha");
    EXPECT_EQ(controller->undoManager().undoActionName(), "Paste Keyset");

    // Undone with Default selected: the undo sends an update for index 3, restores Charlie whole
    // and selects it again.
    controller->setSelectedKeyset(0);
    controller->undoManager().undo();
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 2), 3);
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(3)), charlie);
    EXPECT_EQ(controller->selectedKeyset(), 3);
}

TEST_F(KeysetManagementTest, AForeignClipboardIsRefused) {
    // The keyset clipboard type holding a plist string instead of a keyset dictionary.
    auto data = std::make_unique<QMimeData>();
    data->setData("VNLKeysetPbType", "<plist><string>not a keyset</string></plist>");
    // release hands the mime data to the clipboard, which owns it from then on.
    QGuiApplication::clipboard()->setMimeData(data.release());
    controller->setSelectedKeyset(2);
    const plist::Dict bravo = archiveOf(*model().keysetAtIndex(2));
    // Refused with one failure, Bravo unchanged and no undo step.
    controller->performMenuAction(MenuAction::handlePasteKeyset, 0);
    ASSERT_EQ(panels->failures.size(), 1u);
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(2)), bravo);
    EXPECT_FALSE(controller->undoManager().canUndo());
}

TEST_F(KeysetManagementTest, AFailedExportIsReported) {
    controller->setSelectedKeyset(1);
    // A path inside a folder that does not exist, so writing the export fails.
    panels->exportFile = folders.state() / "no such folder" / "Alpha.TsKs";
    controller->handleExportKeyset();
    ASSERT_EQ(panels->failures.size(), 1u);
    EXPECT_EQ(panels->failures[0].rfind("The keyset could not be exported", 0), 0u);
    // A failed export leaves no file at the chosen path.
    EXPECT_FALSE(fs::exists(*panels->exportFile));
}

TEST_F(KeysetManagementTest, ANewKeysetIsMadeOnceForAnApplication) {
    // A desktop entry with no signature line, known only by its id.
    panels->application = workspace::DesktopEntry::parse(
        "[Desktop Entry]\nType=Application\nName=Sound Editor\n", "org.example.Sound");
    ASSERT_TRUE(panels->application);
    controller->handleNewKeyset();
    // Appended after Default and the four keysets, at index 5, with the unknown signature and the
    // entry's id as bundle identifier.
    EXPECT_EQ(keysetIndexIn(kAddKeyset, 1), 5);
    const app::VNLKeyset& made = *model().keysetAtIndex(5);
    EXPECT_EQ(made.name(), "Sound Editor");
    EXPECT_EQ(made.bundleID(), "org.example.Sound");
    EXPECT_EQ(made.signature(), app::VNLKeyset::kUnknownSignature);
    EXPECT_EQ(controller->selectedKeyset(), 5);
    // Seven actions for six keysets, the last being the new keyset's title.
    EXPECT_EQ(controller->keysetsMenu()->actions().size(), 7);
    EXPECT_EQ(controller->keysetsMenu()->actions().back()->text(), "Sound Editor");

    // Matched by bundle identifier: the second time only the alert.
    controller->handleNewKeyset();
    // The second new for the same id only reports that the keyset exists; nothing is added.
    EXPECT_EQ(panels->asked, (std::vector<std::string>{"exists Sound Editor"}));
    EXPECT_EQ(model().numberOfKeysets(), 6);
}

TEST_F(KeysetManagementTest, EmulationModeChangesAreUndoableEachWay) {
    // Alpha, at index 1, is given emulation mode 1 and then 0; the two steps are undone under
    // their own names.
    controller->setSelectedKeyset(1);
    controller->handleEmulationMenu(1);
    ASSERT_TRUE(driver.waitFor(kEmulationMode));
    EXPECT_EQ(lastWord(kEmulationMode), 1u);
    EXPECT_EQ(controller->undoManager().undoActionName(), "Change Emulation Mode");
    controller->handleEmulationMenu(0);
    // Turning emulation off also sends the keyset's update for index 1.
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 1), 1);
    EXPECT_TRUE(driver.waitFor(kEmulationMode, 2));
    EXPECT_EQ(lastWord(kEmulationMode), 0u);
    EXPECT_EQ(model().keysetAtIndex(1)->emulationMode(), 0u);
    EXPECT_EQ(controller->undoManager().undoActionName(), "Disable Emulation");

    // Undone from another keyset: the driver is told for the keyset changed.
    controller->setSelectedKeyset(2);
    // The first undo puts mode 1 back, the second mode 0.
    controller->undoManager().undo();
    EXPECT_EQ(model().keysetAtIndex(1)->emulationMode(), 1u);
    controller->undoManager().undo();
    EXPECT_EQ(model().keysetAtIndex(1)->emulationMode(), 0u);
    // After both undos the last emulation message carries 0, the mode Alpha is left with.
    EXPECT_TRUE(driver.waitFor(kEmulationMode, 3));
    EXPECT_EQ(lastWord(kEmulationMode), 0u);
    EXPECT_EQ(controller->selectedKeyset(), 1);
    EXPECT_EQ(controller->undoManager().redoActionName(), "Change Emulation Mode");
    // Redo reapplies mode 1, and the next redo is turning emulation off.
    controller->undoManager().redo();
    EXPECT_EQ(model().keysetAtIndex(1)->emulationMode(), 1u);
    EXPECT_EQ(controller->undoManager().redoActionName(), "Disable Emulation");
}

TEST_F(KeysetManagementTest, NewAndImportAreUndoneAndRedoneUnderTheirNames) {
    panels->application = workspace::DesktopEntry::parse(
        "[Desktop Entry]\nType=Application\nName=Sound Editor\n", "org.example.Sound");
    controller->handleNewKeyset();
    EXPECT_EQ(controller->undoManager().undoMenuItemTitle(), "Undo New Keyset");
    controller->undoManager().undo();
    // Undoing the new keyset deletes it at index 5, where it was added.
    EXPECT_EQ(keysetIndexIn(kDeleteKeyset, 1), 5);
    EXPECT_EQ(model().numberOfKeysets(), 5);
    EXPECT_EQ(controller->undoManager().redoMenuItemTitle(), "Redo New Keyset");

    // A replacing import: its undo puts the replaced keyset back whole.
    const plist::Dict charlie = archiveOf(*model().keysetAtIndex(3));
    plist::Dict imported = charlie;
    imported.set(common::VNL_Key_Name, "Charlie 2");
    panels->importFile = file("Charlie.TsKs");
    writeFile(*panels->importFile, app::KeysetFile::serialize(imported));
    panels->replace = true;
    // The import replaces Charlie at index 3; as a new edit it drops the new keyset's redo.
    controller->handleImportKeyset();
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 1), 3);
    EXPECT_FALSE(controller->undoManager().canRedo()) << "a new edit ends what could be redone";
    EXPECT_EQ(controller->undoManager().undoMenuItemTitle(), "Undo Import Keyset");
    controller->setSelectedKeyset(0);
    // Undone with Default selected: Charlie is back whole at index 3 and selected.
    controller->undoManager().undo();
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 2), 3);
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(3)), charlie);
    EXPECT_EQ(controller->selectedKeyset(), 3);
    EXPECT_EQ(controller->undoManager().redoMenuItemTitle(), "Redo Import Keyset");
}

// Who a keyset is for, as the model, the stored file and the driver hold it.
struct Identity {
    // name, signature and bundleID: a missing name or bundle identifier is held as empty text.
    std::string name;
    std::uint32_t signature = 0;
    std::string bundleID;
    // Equal only when all three fields are equal.
    bool operator==(const Identity&) const = default;
};

// Prints the signature as its four characters, for readable failure messages.
std::ostream& operator<<(std::ostream& out, const Identity& identity) {
    return out << identity.name << " (" << plist::fourCCToString(identity.signature) << ", "
               << identity.bundleID << ")";
}

// Missing fields read as empty text before the signature is converted.
Identity identityOf(const plist::Dict& keyset) {
    return {textIn(keyset, common::VNL_Key_Name),
            plist::fourCCFromString(textIn(keyset, common::VNL_Key_Signature)),
            textIn(keyset, common::VNL_Key_AppBundleID)};
}

// Two keysets for one application: they share a signature, or a bundle
// identifier (a signed and an unsigned keyset of one desktop entry too).
std::optional<std::string> secondKeysetForAnApplication(const std::vector<Identity>& keysets) {
    // A signature counts only when it is set and not the unknown one, so two unsigned keysets
    // never match by signature; a bundle identifier counts only when not empty. Sound and Sound
    // Pro match by their shared id.
    const auto sameApplication = [](const Identity& one, const Identity& other) {
        const bool signed_ =
            one.signature != 0 && one.signature != app::VNLKeyset::kUnknownSignature;
        return (signed_ && one.signature == other.signature) ||
               (!one.bundleID.empty() && one.bundleID == other.bundleID);
    };
    // Checks each pair once and describes the first one found, such as "Sound (…) and Sound Pro
    // (…)".
    for (std::size_t i = 0; i < keysets.size(); ++i) {
        for (std::size_t j = i + 1; j < keysets.size(); ++j) {
            if (sameApplication(keysets[i], keysets[j])) {
                std::ostringstream both;
                both << keysets[i] << " and " << keysets[j];
                return both.str();
            }
        }
    }
    // No two keysets are for one application.
    return std::nullopt;
}

// A user's edits of the keyset list, one step after another: "new Vim",
// "delete Vim", "export Vim", "import Vim" (replacing, when asked), "copy
// Alpha", "paste Bravo", "clear Bravo", "undo", "redo". After each step the
// model, the keysets menu, the stored file and the driver's list (as the
// driver builds it from the messages it was sent) hold the same keysets, one
// per application. Vim has a signature of its own; Sound is known by its
// desktop-entry id, and Sound Pro is a second entry of that id that carries
// a signature. Each stored keyset is large: the model starts with
// Default, Alpha and Bravo only.
class KeysetListEditsTest : public KeysetManagementTest,
                            public ::testing::WithParamInterface<const char*> {
  protected:
    // Keeps only Default, Alpha and Bravo, and writes them out, so the stored file and the
    // driver's list start from the same three.
    void SetUp() override {
        KeysetManagementTest::SetUp();
        while (model().numberOfKeysets() > 3) {
            model().deleteKeysetAtIndex(model().numberOfKeysets() - 1);
        }
        controller->updateKeysetsMenu();
        controller->writeDataToDefaults();
        // The driver's list is taken to start as the model's, and later messages are applied to
        // it.
        driverKeysets_ = modelKeysets();
    }

    void run(const std::string& step) {
        // Splits at the first space only, so "new Sound Pro" gives the verb "new" and the name
        // "Sound Pro"; "undo" has no name.
        const std::size_t space = step.find(' ');
        const std::string verb = step.substr(0, space);
        const std::string name = space == std::string::npos ? "" : step.substr(space + 1);
        const std::map<std::string, MenuAction> commands = {
            {"undo", MenuAction::undo},
            {"redo", MenuAction::redo},
            {"new", MenuAction::handleNewKeyset},
            {"import", MenuAction::handleImportKeyset},
            {"delete", MenuAction::handleDeleteKeyset},
            {"copy", MenuAction::handleCopyKeyset},
            {"paste", MenuAction::handlePasteKeyset},
            {"clear", MenuAction::handleClearKeyset},
            {"export", MenuAction::handleExportKeyset}};
        ASSERT_TRUE(commands.contains(verb)) << "no such step: " << step;
        // A new keyset uses the named desktop entry; any other named step reads and writes
        // "<name>.TsKs" and agrees to replace.
        if (verb == "new") {
            panels->application = application(name);
        } else if (!name.empty()) {
            panels->importFile = panels->exportFile = file((name + ".TsKs").c_str());
            panels->replace = true;
        }
        // Steps that act on a keyset select it by name first; undo and redo act on whatever is
        // selected.
        if (verb != "new" && verb != "import" && !name.empty()) {
            ASSERT_NO_FATAL_FAILURE(select(name));
        }
        // Runs through the menu action, as a user's choice of the item does.
        controller->performMenuAction(commands.at(verb), 0);
    }

    static workspace::DesktopEntry application(const std::string& name) {
        struct Entry {
            const char* id;
            const char* signature;
        };
        // Sound and Sound Pro share an id, and only Vim and Sound Pro carry a signature line.
        const std::map<std::string, Entry> entries = {
            {"Vim", {"org.example.Vim", "X-AppSignature=VIM!\n"}},
            {"Sound", {"org.example.Sound", ""}},
            {"Sound Pro", {"org.example.Sound", "X-AppSignature=SND!\n"}}};
        EXPECT_TRUE(entries.contains(name)) << "no application " << name;
        // An unknown name is reported and falls back to an empty entry, so parsing still runs.
        const Entry entry = entries.contains(name) ? entries.at(name) : Entry{"", ""};
        auto parsed = workspace::DesktopEntry::parse(
            "[Desktop Entry]\nType=Application\nName=" + name + "\n" + entry.signature, entry.id);
        EXPECT_TRUE(parsed);
        return *parsed;
    }

    void select(const std::string& name) {
        const auto list = names();
        // The first keyset with that name; the failed assertion ends only this method, which is
        // why run wraps the call in ASSERT_NO_FATAL_FAILURE.
        const auto found = std::ranges::find(list, name);
        ASSERT_NE(found, list.end()) << "no keyset " << name;
        controller->setSelectedKeyset(found - list.begin());
    }

    // The model's keysets in order, a missing name or bundle identifier as empty text.
    std::vector<Identity> modelKeysets() {
        std::vector<Identity> keysets;
        for (const auto& keyset : model().keysets()) {
            keysets.push_back({keyset->name().value_or(""), keyset->signature(),
                               keyset->bundleID().value_or("")});
        }
        return keysets;
    }

    std::vector<std::string> menuTitles() {
        std::vector<std::string> titles;
        // Skips the first action, so the rest line up with names().
        for (QAction* item : controller->keysetsMenu()->actions().mid(1)) {
            titles.push_back(item->text().toStdString());
        }
        return titles;
    }

    // The keysets of the stored file, once a change has been written; the
    // file is read again only when it was.
    std::vector<Identity> storedKeysets() {
        // Moves the fake timers past the write-through delay so a pending write is done before the
        // file is read.
        timers.advance(VNLController::kWriteThroughDelay);
        const fs::path path = defaults->location();
        const auto written = fs::last_write_time(path);
        // An unchanged write time means the file was not written again, so the last list read is
        // given back.
        if (written == lastWritten_) {
            return stored_;
        }
        lastWritten_ = written;
        // Opened from disk, so the list comes from what was written and not from the model.
        const auto stored = prefs::FileDomain::open(TesselController::kPreferencesDomain);
        const auto modelData = stored ? stored->value(common::VNL_Key_ModelData) : std::nullopt;
        const plist::Dict* dict = modelData ? modelData->dict() : nullptr;
        const plist::Array* array = dict ? dict->array(common::VNL_Key_Keysets) : nullptr;
        stored_.clear();
        // A missing domain, model data or keyset array gives an empty list; an entry that is no
        // dictionary gives an empty Identity, so the count still shows it.
        for (const plist::Value& keyset : array ? *array : plist::Array{}) {
            stored_.push_back(keyset.dict() ? identityOf(*keyset.dict()) : Identity{});
        }
        return stored_;
    }

    // The driver's list, built from the keyset messages as the driver builds
    // it, from the model it started with.
    bool driverCaughtUp(const std::vector<Identity>& expected) {
        // received_ counts the messages already applied, so across calls each message changes the
        // driver's list once.
        return processUntil([&] {
            for (const auto& message : driver.messagesFrom(received_)) {
                ++received_;
                apply(message);
            }
            return driverKeysets_ == expected;
        });
    }

    // Only add, delete and update messages change the list; others are ignored.
    void apply(const vnl::test::FakeDriverPort::Message& message) {
        if (message.code != kAddKeyset && message.code != kDeleteKeyset &&
            message.code != kUpdateKeyset) {
            return;
        }
        const std::string_view text(reinterpret_cast<const char*>(message.payload.data()),
                                    message.payload.size());
        auto read = plist::readXml(text);
        const plist::Dict* dict = read ? read.value().dict() : nullptr;
        const auto index = dict ? dict->int64(common::VNL_Key_KeysetIndex) : std::nullopt;
        // An index from 0 to the list's size is kept; the size itself is allowed so an add can
        // append, e.g. index 3 for three keysets.
        if (!index || *index < 0 || *index > std::ssize(driverKeysets_)) {
            return;
        }
        const auto at = driverKeysets_.begin() + *index;
        // An add inserts before the index; a delete or update needs a keyset already at it, so for
        // three keysets a delete at 3 changes nothing.
        if (message.code == kAddKeyset) {
            driverKeysets_.insert(at, identityOf(*dict));
        } else if (message.code == kDeleteKeyset && at != driverKeysets_.end()) {
            driverKeysets_.erase(at);
        } else if (message.code == kUpdateKeyset && at != driverKeysets_.end()) {
            *at = identityOf(*dict);
        }
    }

    // The driver's list as rebuilt from the messages.
    std::vector<Identity> driverKeysets_;
    // How many of the driver's messages have been applied.
    std::size_t received_ = 0;
    // When the stored file was last read; its default value differs from a real write time, so the
    // first call reads the file.
    fs::file_time_type lastWritten_;
    // The list from the last read of the stored file.
    std::vector<Identity> stored_;
};

TEST_P(KeysetListEditsTest, EveryStepLeavesOneKeysetPerApplicationEverywhere) {
    // The steps are separated by commas, with leading blanks skipped, so "new Vim, export Vim"
    // runs "new Vim" and then "export Vim".
    std::istringstream steps(GetParam());
    std::string done;
    for (std::string step; std::getline(steps >> std::ws, step, ',');) {
        // The steps so far, named in each failure.
        done += (done.empty() ? "" : ", ") + step;
        SCOPED_TRACE("after " + done);
        // A failed step ends the test, since the checks after it would only repeat its failure.
        ASSERT_NO_FATAL_FAILURE(run(step));
        const std::vector<Identity> keysets = modelKeysets();
        // After each step the model, the menu, the stored file and the driver's list must hold the
        // same keysets, with one per application.
        EXPECT_EQ(secondKeysetForAnApplication(keysets), std::nullopt) << "in the model";
        EXPECT_EQ(menuTitles(), names()) << "in the keysets menu";
        EXPECT_EQ(storedKeysets(), keysets) << "in the stored file";
        EXPECT_TRUE(driverCaughtUp(keysets)) << "in the driver";
    }
    // The message is built only when the check fails, so front() is read only when there is a
    // failure.
    EXPECT_TRUE(panels->failures.empty()) << panels->failures.front();
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeysetListEditsTest,
    ::testing::Values(
        // An import after a delete; both undone, then redone.
        "new Vim, export Vim, delete Vim, import Vim, undo, undo, redo, redo",
        "new Sound, delete Sound, new Sound, undo, undo, redo, redo",
        // An undone new keyset imported again: what could be redone is gone.
        "new Vim, export Vim, undo, import Vim, redo, undo",
        // A replacing import, then the replaced keyset deleted.
        "copy Alpha, paste Bravo, export Bravo, clear Bravo, import Bravo, delete Bravo, undo, "
        "undo, undo, redo",
        // One desktop entry, with and without a signature, in either order.
        "new Sound, new Sound Pro, undo, new Sound Pro, new Sound, redo",
        "new Sound Pro, export Sound Pro, delete Sound Pro, new Sound, import Sound Pro, undo, "
        "undo, redo, redo",
        "new Sound, export Sound, delete Sound, new Sound Pro, import Sound, undo, redo"));

}  // namespace
}  // namespace vnl::shell::test
