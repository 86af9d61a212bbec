// Keyset management through the controller: new, import and export, copy and
// paste, delete with undo and redo, owner and emulation. The dialogs answer
// from the test; the driver's messages are checked on the fake port.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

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
    std::optional<workspace::DesktopEntry> application;
    std::optional<fs::path> importFile;
    std::optional<fs::path> exportFile;
    bool replace = false;
    bool remove = true;
    std::vector<std::string> asked;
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

std::uint32_t fourCC(const char* text) {
    return plist::fourCCFromString(text);
}

std::string textIn(const plist::Dict& dict, const char* key) {
    const std::string* text = dict.string(key);
    return text ? *text : std::string();
}

plist::Dict archiveOf(const app::VNLKeyset& keyset) {
    plist::Dict dict;
    keyset.writeTo(dict);
    return dict;
}

class KeysetManagementTest : public EditFixture {
  protected:
    void SetUp() override {
        EditFixture::SetUp();
        auto owned = std::make_unique<ScriptedPanels>();
        panels = owned.get();
        controller->setKeysetPanels(std::move(owned));
        for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) {
            model().addKeysetWithName(name, fourCC((std::string(name).substr(0, 4)).c_str()));
        }
        controller->updateKeysetsMenu();
        driver.clear();
    }

    app::VNLModelData& model() { return *controller->modelData(); }

    std::vector<std::string> names() {
        std::vector<std::string> list;
        for (const auto& keyset : model().keysets()) {
            list.push_back(keyset->name().value_or(""));
        }
        return list;
    }

    std::int64_t keysetIndexIn(std::uint32_t code, std::size_t n) {
        return waitForSent(code, n).int64(common::VNL_Key_KeysetIndex).value_or(-1);
    }

    fs::path file(const char* name) { return folders.state() / name; }

    void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    ScriptedPanels* panels = nullptr;
};

TEST_F(KeysetManagementTest, DeletingAndItsUndoKeepTheDriversIndexesAndTheSelection) {
    controller->setSelectedKeyset(2);
    controller->handleDeleteKeyset();
    EXPECT_EQ(panels->asked, (std::vector<std::string>{"delete Bravo"}));
    EXPECT_EQ(keysetIndexIn(kDeleteKeyset, 1), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Alpha", "Charlie", "Delta"}));
    EXPECT_EQ(controller->selectedKeyset(), 2);

    controller->undoManager().undo();
    EXPECT_EQ(keysetIndexIn(kAddKeyset, 1), 2);
    EXPECT_EQ(textIn(waitForSent(kAddKeyset, 1), common::VNL_Key_Name), "Bravo");
    EXPECT_EQ(controller->selectedKeyset(), 2);

    // Redo after another keyset was selected deletes Bravo again, and the
    // selection stays on the keyset the user chose.
    controller->setSelectedKeyset(4);
    controller->undoManager().redo();
    EXPECT_EQ(keysetIndexIn(kDeleteKeyset, 2), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Alpha", "Charlie", "Delta"}));
    EXPECT_EQ(model().selectedKeyset()->name(), "Delta");

    // The last keyset: the one before it is selected.
    controller->handleDeleteKeyset();
    EXPECT_EQ(keysetIndexIn(kDeleteKeyset, 3), 3);
    EXPECT_EQ(controller->selectedKeyset(), 2);
    EXPECT_EQ(controller->keysetsMenu()->actions().size(), 4);
}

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

TEST_F(KeysetManagementTest, AnExportedKeysetImportsAsAnEqualKeyset) {
    controller->setSelectedKeyset(2);
    model().keysetAtIndex(2)->controlForLayer(1, 0, 3)->setUserName("Marker");
    model().keysetAtIndex(2)->setLocked(true);
    const plist::Dict before = archiveOf(*model().keysetAtIndex(2));
    fs::create_directories(file("exports"));
    panels->exportFile = file("exports/Bravo.TsKs");
    // A file of the user's that happens to be named like a temporary.
    fs::path users = *panels->exportFile;
    users += ".tmp";
    writeFile(users, "the user's");
    controller->handleExportKeyset();
    EXPECT_EQ(panels->asked, (std::vector<std::string>{"export as Bravo.TsKs"}));
    ASSERT_TRUE(fs::exists(*panels->exportFile));
    std::set<fs::path> folder;
    for (const auto& entry : fs::directory_iterator(panels->exportFile->parent_path())) {
        folder.insert(entry.path());
    }
    EXPECT_EQ(folder, (std::set<fs::path>{*panels->exportFile, users})) << "nothing left behind";
    std::ifstream kept(users);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's");

    // Import as new: the keyset is gone from the list first.
    controller->undoableDeleteKeyset(2);
    driver.clear();
    panels->importFile = panels->exportFile;
    controller->handleImportKeyset();
    EXPECT_EQ(keysetIndexIn(kAddKeyset, 1), 4);
    EXPECT_EQ(controller->selectedKeyset(), 4);
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(4)), before);
    EXPECT_EQ(controller->keysetsMenu()->actions().back()->text(), "Bravo");
}

TEST_F(KeysetManagementTest, ImportingAnExistingApplicationsKeysetAsksBeforeReplacing) {
    plist::Dict imported = archiveOf(*model().keysetAtIndex(3));
    imported.set(common::VNL_Key_Name, "Charlie 2");
    panels->importFile = file("Charlie.TsKs");
    writeFile(*panels->importFile, app::KeysetFile::serialize(imported));

    panels->replace = false;
    controller->handleImportKeyset();
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(driver.count(kUpdateKeyset), 0u);
    EXPECT_EQ(driver.count(kAddKeyset), 0u);
    EXPECT_EQ(model().numberOfKeysets(), 5);

    panels->replace = true;
    controller->handleImportKeyset();
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 1), 3);
    EXPECT_EQ(model().numberOfKeysets(), 5);
    EXPECT_EQ(controller->selectedKeyset(), 3);
    EXPECT_EQ(model().keysetAtIndex(3)->name(), "Charlie 2");
    EXPECT_EQ(panels->asked,
              (std::vector<std::string>{"replace Charlie 2", "replace Charlie 2"}));
}

TEST_F(KeysetManagementTest, MalformedKeysetFilesAreRefusedWithoutAChange) {
    const plist::Dict good = archiveOf(*model().keysetAtIndex(1));
    auto with = [&](const std::function<void(plist::Dict&)>& change) {
        plist::Dict copy = good;
        change(copy);
        return app::KeysetFile::serialize(copy);
    };
    auto firstLayer = [](plist::Dict& d) -> plist::Dict& {
        return *(*d.find(common::VNL_Key_Layers)->array())[0].dict();
    };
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
             plist::Array& layers = *d.find(common::VNL_Key_Layers)->array();
             layers.push_back(layers[0]);
         })},
        {"too many controls", with([&](plist::Dict& d) {
             plist::Array& groups = *firstLayer(d).find(common::VNL_Key_Groups)->array();
             plist::Array& m = *groups[0].array();
             m.insert(m.end(), m.begin(), m.end());
         })},
        {"unknown action type", with([&](plist::Dict& d) {
             plist::Dict action;
             action.set(common::VNL_Key_ActionType, std::int64_t{0x7777});
             firstControl(d).set(common::VNL_Key_Action, action);
         })},
        {"unknown control type", with([&](plist::Dict& d) {
             firstControl(d).set(common::VNL_Key_Type, std::int64_t{99});
         })},
        {"huge text", with([&](plist::Dict& d) {
             firstControl(d).set(common::VNL_Key_UserName, std::string(100000, 'x'));
         })},
        {"icon that is not PNG", with([](plist::Dict& d) {
             d.set(std::string(app::VNL_Key_AppIcon), plist::Data{{'G', 'I', 'F', '8', '9', 'a'}});
         })},
    };
    const std::vector<std::string> before = names();
    panels->replace = true;
    for (const auto& [label, text] : files) {
        SCOPED_TRACE(label);
        panels->failures.clear();
        panels->importFile = file("bad.TsKs");
        writeFile(*panels->importFile, text);
        controller->handleImportKeyset();
        ASSERT_EQ(panels->failures.size(), 1u);
        EXPECT_EQ(panels->failures[0].rfind("The file is not a keyset: bad.TsKs: ", 0), 0u)
            << panels->failures[0];
        EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(1)), good);
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(driver.count(kUpdateKeyset) + driver.count(kAddKeyset), 0u);
}

TEST_F(KeysetManagementTest, PasteKeepsTheTargetsIdentityAndUndoPutsTheOldKeysetBack) {
    controller->setSelectedKeyset(1);
    model().keysetAtIndex(1)->controlForLayer(0, 0, 0)->setUserName("From Alpha");
    MenuItem paste{MenuAction::handlePasteKeyset};
    QGuiApplication::clipboard()->setText("plain text");
    EXPECT_FALSE(controller->validateMenuItem(paste));
    controller->handleCopyKeyset();
    controller->setSelectedKeyset(3);
    EXPECT_TRUE(controller->validateMenuItem(paste));
    const plist::Dict charlie = archiveOf(*model().keysetAtIndex(3));

    controller->performMenuAction(MenuAction::handlePasteKeyset, 0);
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 1), 3);
    const app::VNLKeyset& pasted = *model().keysetAtIndex(3);
    EXPECT_EQ(pasted.name(), "Charlie");
    EXPECT_EQ(pasted.signature(), fourCC("Char"));
    EXPECT_EQ(pasted.controlForLayer(0, 0, 0)->userName(), "From Alpha");
    EXPECT_EQ(controller->undoManager().undoActionName(), "Paste Keyset");

    controller->setSelectedKeyset(0);
    controller->undoManager().undo();
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 2), 3);
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(3)), charlie);
    EXPECT_EQ(controller->selectedKeyset(), 3);
}

TEST_F(KeysetManagementTest, AForeignClipboardIsRefused) {
    auto data = std::make_unique<QMimeData>();
    data->setData("VNLKeysetPbType", "<plist><string>not a keyset</string></plist>");
    QGuiApplication::clipboard()->setMimeData(data.release());
    controller->setSelectedKeyset(2);
    const plist::Dict bravo = archiveOf(*model().keysetAtIndex(2));
    controller->performMenuAction(MenuAction::handlePasteKeyset, 0);
    ASSERT_EQ(panels->failures.size(), 1u);
    EXPECT_EQ(archiveOf(*model().keysetAtIndex(2)), bravo);
    EXPECT_FALSE(controller->undoManager().canUndo());
}

TEST_F(KeysetManagementTest, AFailedExportIsReported) {
    controller->setSelectedKeyset(1);
    panels->exportFile = folders.state() / "no such folder" / "Alpha.TsKs";
    controller->handleExportKeyset();
    ASSERT_EQ(panels->failures.size(), 1u);
    EXPECT_EQ(panels->failures[0].rfind("The keyset could not be exported", 0), 0u);
    EXPECT_FALSE(fs::exists(*panels->exportFile));
}

TEST_F(KeysetManagementTest, ANewKeysetIsMadeOnceForAnApplication) {
    panels->application = workspace::DesktopEntry::parse(
        "[Desktop Entry]\nType=Application\nName=Sound Editor\n", "org.example.Sound");
    ASSERT_TRUE(panels->application);
    controller->handleNewKeyset();
    EXPECT_EQ(keysetIndexIn(kAddKeyset, 1), 5);
    const app::VNLKeyset& made = *model().keysetAtIndex(5);
    EXPECT_EQ(made.name(), "Sound Editor");
    EXPECT_EQ(made.bundleID(), "org.example.Sound");
    EXPECT_EQ(made.signature(), app::VNLKeyset::kUnknownSignature);
    EXPECT_EQ(controller->selectedKeyset(), 5);
    EXPECT_EQ(controller->keysetsMenu()->actions().size(), 7);
    EXPECT_EQ(controller->keysetsMenu()->actions().back()->text(), "Sound Editor");

    // Matched by bundle identifier: the second time only the alert.
    controller->handleNewKeyset();
    EXPECT_EQ(panels->asked, (std::vector<std::string>{"exists Sound Editor"}));
    EXPECT_EQ(model().numberOfKeysets(), 6);
}

TEST_F(KeysetManagementTest, TurningEmulationOffIsUndoableTurningItOnIsNot) {
    controller->setSelectedKeyset(1);
    controller->handleEmulationMenu(1);
    ASSERT_TRUE(driver.waitFor(kEmulationMode));
    EXPECT_EQ(lastWord(kEmulationMode), 1u);
    EXPECT_FALSE(controller->undoManager().canUndo());
    controller->handleEmulationMenu(0);
    EXPECT_EQ(keysetIndexIn(kUpdateKeyset, 1), 1);
    EXPECT_TRUE(driver.waitFor(kEmulationMode, 2));
    EXPECT_EQ(lastWord(kEmulationMode), 0u);
    EXPECT_EQ(model().keysetAtIndex(1)->emulationMode(), 0u);
    controller->undoManager().undo();
    EXPECT_EQ(model().keysetAtIndex(1)->emulationMode(), 1u);
    EXPECT_EQ(controller->undoManager().redoActionName(), "Disable Emulation");
}

}  // namespace
}  // namespace vnl::shell::test
