// Menu validation as a table: which items are enabled, ticked and titled for
// the selected keyset and the controller's state.

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <functional>
#include <ostream>
#include <regex>
#include <vector>

#include "app/model/TesselKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/MainMenu.h"
#include "app/shell/PreferencesSheet.h"
#include "app/shell/install/VNLInstallerController.h"
#include "tests/app/shell/ShellFixture.h"

namespace vnl::shell::test {
namespace {

// Signature given to the Editor keyset in SetUp, and the tag of keysets-menu items that should
// tick while Editor is selected.
const std::uint32_t kEditor = plist::fourCCFromString("Edtr");
// Tag for keysets-menu items that carry no signature of their own; the table expects such an item
// to tick only when its title names the selected keyset and that keyset was added with signature
// 0, as Browser is.
const std::uint32_t kUnknown = plist::fourCCFromString("????");

// Declared ahead because the fixture names Case as its parameter while Case's setup callback takes
// the fixture, so neither can be fully defined first.
struct Case;

// Each parameterised run gets a started controller with three keysets: the default one at index 0,
// Editor at 1 and Browser at 2. That order is why the expected titles name Default, Editor and
// Browser by index.
class MenuValidationTest : public ShellFixture, public ::testing::WithParamInterface<Case> {
  public:
    void SetUp() override {
        start();
        // Added after start() so that Editor and Browser take indexes 1 and 2, behind the default
        // keyset that the table expects at 0.
        model()->addKeysetWithName(std::string("Editor"), kEditor);
        // Browser has signature 0 and a bundle id, so the owner and keysets-menu rows can find it
        // only by bundle id or by name.
        model()->addKeysetWithName(std::string("Browser"), 0, std::string("org.example.browser"));
    }

    // These accessors let the table's setup callbacks reach the controller; keyset() dereferences
    // without a check, so every index a row passes must be 0, 1 or 2.
    TestController& control() { return *controller; }
    app::VNLModelData* model() { return controller->modelData(); }
    app::VNLKeyset& keyset(std::int64_t index) { return *model()->keysetAtIndex(index); }
};

// Builds the menu item a row feeds to validation; tag and title default to zero and empty when a
// row does not care about them.
MenuItem item(MenuAction action, std::int64_t tag = 0, std::string title = {}) {
    MenuItem made;
    made.action = action;
    made.tag = tag;
    made.title = std::move(title);
    return made;
}

// One row of the table: `given` prepares the state and may be null, `item` is the input, and the
// last three fields are what validation must leave on a copy of that item.
struct Case {
    const char* what;
    std::function<void(MenuValidationTest&)> given;
    MenuItem item;
    bool enabled;
    bool checked;
    const char* title;  // nullptr: the title stays
};

// Google Test calls this to name a parameter in failure output, so a failing row is reported by
// its `what` text rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

std::vector<Case> menuCases() {
    // Returns a setup callback that only selects the keyset at `index`.
    auto select = [](std::int64_t index) {
        return [index](MenuValidationTest& t) { t.control().setSelectedKeyset(index); };
    };
    // Selects the keyset and then locks it, so rows can check what a lock on the selected keyset
    // disables or retitles.
    auto lockSelected = [](std::int64_t index) {
        return [index](MenuValidationTest& t) {
            t.control().setSelectedKeyset(index);
            t.keyset(index).setLocked(true);
        };
    };
    using A = MenuAction;
    return {
        {"delete keyset 0", select(0), item(A::handleDeleteKeyset), false, false,
         "Delete Default keyset"},
        {"delete keyset 1", select(1), item(A::handleDeleteKeyset), true, false,
         "Delete Editor keyset"},
        {"delete locked", lockSelected(1), item(A::handleDeleteKeyset), false, false,
         "Delete Editor keyset"},
        {"export keyset 0", select(0), item(A::handleExportKeyset), false, false, nullptr},
        {"export keyset 1", select(1), item(A::handleExportKeyset), true, false, nullptr},
        {"paste locked", lockSelected(1), item(A::handlePasteKeyset), false, false,
         "Paste to Editor keyset"},
        {"clear", select(1), item(A::handleClearKeyset), true, false, "Clear Editor keyset"},
        {"copy locked", lockSelected(1), item(A::handleCopyKeyset), true, false,
         "Copy Editor keyset"},
        {"lock", select(1), item(A::handleLockUnlockMenu), true, false, "Lock Editor keyset"},
        {"unlock", lockSelected(1), item(A::handleLockUnlockMenu), true, false,
         "Unlock Editor keyset"},
        {"port sheet", select(2), item(A::showAppPortPanel), true, false,
         "Set Ethernet Port for Browser Keyset…"},
        {"owner: none, keyset 0", select(0), item(A::handleOwnerMenu), false, false,
         "Set Default as Control Surface Owner"},
        {"owner: none, keyset 1", select(1), item(A::handleOwnerMenu), true, false,
         "Set Editor as Control Surface Owner"},
        {"owner by bundle id",
         [](MenuValidationTest& t) {
             // The bundle id matches Browser while the signature matches Editor; the expected
             // title names Browser, so a bundle id decides over the signature.
             t.model()->setHasOwnerKeyset(true, std::string("org.example.browser"), kEditor);
         },
         item(A::handleOwnerMenu), true, false, "Remove Browser as Control Surface Owner"},
        {"owner by signature",
         [](MenuValidationTest& t) { t.model()->setHasOwnerKeyset(true, std::nullopt, kEditor); },
         item(A::handleOwnerMenu), true, false, "Remove Editor as Control Surface Owner"},
        {"owner deleted",
         [](MenuValidationTest& t) {
             // Neither the bundle id nor the signature names a keyset, so the item is disabled and
             // keeps the "unchanged" title it came with.
             t.model()->setHasOwnerKeyset(true, std::string("gone"),
                                          plist::fourCCFromString("Gone"));
         },
         item(A::handleOwnerMenu, 0, "unchanged"), false, false, "unchanged"},
        {"emulation tick", [](MenuValidationTest& t) { t.keyset(0).setEmulationMode(2); },
         item(A::handleEmulationMenu, 2), true, true, nullptr},
        {"emulation other", nullptr, item(A::handleEmulationMenu, 1), true, false, nullptr},
        {"emulation locked", lockSelected(0), item(A::handleEmulationMenu, 0), false, true,
         nullptr},
        {"set all to emulation, mode 0", nullptr, item(A::handleSetAllMenuItems, 2), false, false,
         nullptr},
        {"set all to emulation, mode 1",
         [](MenuValidationTest& t) { t.keyset(0).setEmulationMode(1); },
         item(A::handleSetAllMenuItems, 2), true, false, nullptr},
        {"set all to emulation, mode 3",
         [](MenuValidationTest& t) { t.keyset(0).setEmulationMode(3); },
         item(A::handleSetAllMenuItems, 2), false, false, nullptr},
        {"set all to raw ethernet, no relay", nullptr, item(A::handleSetAllMenuItems, 3), false,
         false, nullptr},
        {"set all to raw ethernet, relay",
         [](MenuValidationTest& t) { t.keyset(0).setConnectViaEthernet(true); },
         item(A::handleSetAllMenuItems, 3), true, false, nullptr},
        {"set all to MIDI", nullptr, item(A::handleSetAllMenuItems, 1), true, false, nullptr},
        {"keysets: signature", select(1), item(A::handleKeysetsMenu, kEditor, "Editor"), true, true,
         nullptr},
        {"keysets: other signature", select(1), item(A::handleKeysetsMenu, 0x41424344, "Editor"),
         true, false, nullptr},
        {"keysets: by name", select(2), item(A::handleKeysetsMenu, kUnknown, "Browser"), true, true,
         nullptr},
        {"keysets: name of a signed keyset", select(1),
         item(A::handleKeysetsMenu, kUnknown, "Editor"), true, false, nullptr},
        {"end capture, not capturing", nullptr, item(A::handleEndCapture), false, false, nullptr},
        {"end capture", [](MenuValidationTest& t) { t.control().handleStartCapture(); },
         item(A::handleEndCapture), true, false, nullptr},
        {"reconnect while not connected", nullptr, item(A::attemptReconnect), true, false, nullptr},
        {"reconnect while connected",
         [](MenuValidationTest& t) { t.control().handleConnectionStateChange(true); },
         item(A::attemptReconnect), false, false, nullptr},
        {"one touch record default",
         [](MenuValidationTest& t) { t.model()->setOneTouchRecordDefault(true); },
         item(A::handleDefaultOneTouchRecord), true, true, nullptr},
        {"one touch record", [](MenuValidationTest& t) { t.keyset(0).setOneTouchRecord(true); },
         item(A::handleSetOneTouchRecord), true, true, nullptr},
        {"inspector", nullptr, item(A::showInspector), true, false, nullptr},
        {"reverse R/B", [](MenuValidationTest& t) { t.control().reverseRBButtons(); },
         item(A::reverseRBButtons), true, true, nullptr},
        {"reverse R/B locked", lockSelected(0), item(A::reverseRBButtons), false, false, nullptr},
        // A unit window's item that is off says where to turn it on.
        {"expander", nullptr, item(A::showExpander), true, false, "Expander"},
        {"expander with KDW on",
         [](MenuValidationTest& t) { t.control().tesselModel()->setStandaloneKDW(true); },
         item(A::showExpander), false, false,
         "Expander \u2014 off while a stand-alone unit is ticked in Preferences"},
        {"KDW off", nullptr, item(A::showKDW), false, false,
         "KDW \u2014 tick \u201cKDW expander stand-alone\u201d in Preferences"},
        {"KDW2 off", nullptr, item(A::showKDW2), false, false,
         "KDW2 \u2014 tick \u201cKDW2 expander stand-alone\u201d in Preferences"},
        {"24-channel off", nullptr, item(A::showKy), false, false,
         "24-Channel Unit \u2014 tick \u201c24-channel unit stand-alone\u201d in Preferences"},
        {"24-channel on",
         [](MenuValidationTest& t) { t.control().tesselModel()->setStandaloneKy(true); },
         item(A::showKy), true, false, "24-Channel Unit"},
        {"24-channel items without its window", nullptr, item(A::handleTesselKyMenuItems, 0), false,
         false, nullptr},
    };
}

// Runs the row's setup, then validates a copy of its item, because validation writes enabled,
// checked and title back into the item and the row itself is const.
TEST_P(MenuValidationTest, EnablesTicksAndTitlesTheItem) {
    const Case& c = GetParam();
    if (c.given) {
        c.given(*this);
    }
    MenuItem item = c.item;
    // The return value and the item's own enabled flag must agree, so both are checked against the
    // same expectation.
    EXPECT_EQ(controller->validateMenuItem(item), c.enabled);
    EXPECT_EQ(item.enabled, c.enabled);
    EXPECT_EQ(item.checked, c.checked);
    // A null expected title means validation must leave the title the row passed in, which for
    // most rows is empty.
    EXPECT_EQ(item.title, c.title ? c.title : c.item.title);
}

// ValuesIn copies the vector that menuCases() builds at registration, making one test per row.
INSTANTIATE_TEST_SUITE_P(ForTheSelectedKeysetAndTheControllersState, MenuValidationTest,
                         ::testing::ValuesIn(menuCases()));

// The installer tells the user where to start it again: that menu and item
// must be in the menu bar and run the installer.
TEST_F(MenuValidationTest, TheInstallersTextNamesTheMenuItemThatStartsIt) {
    // Group 1 captures the quoted item text and group 2 the menu name, so from a sentence of the
    // form choose "X" from the Y menu, the test looks for item X in menu Y.
    const std::regex named(R"re(choose "([^"]+)" from the (.+) menu)re");
    std::cmatch words;
    ASSERT_TRUE(std::regex_search(VNLInstallerController::kInstallText, words, named));
    MenuItem found;
    // Only top-level titles whose text equals the captured menu name and that carry a submenu are
    // searched.
    for (QAction* menu : window->menuBar()->actions()) {
        if (menu->text() != QString::fromStdString(words[2]) || !menu->menu()) {
            continue;
        }
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == QString::fromStdString(words[1])) {
                // When the item text matches, describe fills `found` from the action; a matching
                // item it cannot describe fails the test at once.
                ASSERT_TRUE(MainMenu::describe(*item, found));
            }
        }
    }
    // When no item matched, `found` keeps its default-built action; the whole matched sentence is
    // printed on failure.
    EXPECT_EQ(found.action, MenuAction::handleInstall) << words[0];
}

// The item of that text in the bar's menus and submenus; null when none.
QAction* itemTitled(const QMenuBar& bar, const QString& text) {
    // The search is breadth first: the bar titles' menus are queued, and each submenu found is
    // appended and searched after its siblings.
    std::vector<QMenu*> menus;
    for (QAction* title : bar.actions()) {
        if (title->menu()) {
            menus.push_back(title->menu());
        }
    }
    // The loop indexes instead of iterating because push_back inside it may reallocate the vector;
    // it ends once no new submenu has been queued.
    for (std::size_t next = 0; next < menus.size(); ++next) {
        for (QAction* item : menus[next]->actions()) {
            if (item->text() == text) {
                // The first match in breadth-first order wins, so a top-level item shadows a
                // same-titled item in a submenu.
                return item;
            }
            if (item->menu()) {
                menus.push_back(item->menu());
            }
        }
    }
    return nullptr;
}

// A sheet open is seen in every window's menus without opening one (as a
// screen reader reads them): what cannot be done shows disabled until the
// sheet ends, then every item is enabled again for its menu to validate.
TEST_F(MenuValidationTest, WhileASheetIsOpenTheMenusShowWhatCanBeDone) {
    // Selecting Editor makes the item titles read "… Editor keyset", and the table below finds the
    // items by those titles.
    control().setSelectedKeyset(1);
    keyset(1).setLocked(true);
    struct Expected {
        const char* text;
        bool enabledUnderTheSheet;
    };
    // Each entry pairs an item's text with whether that item stays enabled while the preferences
    // sheet is open.
    const Expected items[] = {{"Clear Editor keyset", false},
                              {"Paste to Editor keyset", false},
                              {"Delete Editor keyset", false},
                              {"Preferences\u2026", false},
                              {"Copy Editor keyset", true},
                              {"Keyset Summary", true}};
    controller->showPreferencePanel();
    // The test stops here if the sheet did not open, since the expectations below only hold under
    // an open sheet.
    ASSERT_TRUE(control().sheetIsOpen());
    for (const Expected& expected : items) {
        // fromUtf8 is needed because some texts, such as the preferences item, contain a non-ASCII
        // ellipsis.
        const QAction* item = itemTitled(*window->menuBar(), QString::fromUtf8(expected.text));
        ASSERT_NE(item, nullptr) << expected.text;
        EXPECT_EQ(item->isEnabled(), expected.enabledUnderTheSheet) << expected.text;
    }
    // Cancelling ends the sheet; the loop then expects even Paste and Delete to be enabled,
    // although the table above shows them disabled for a locked keyset when validated.
    controller->preferencePanel()->cancelButton->click();
    for (const Expected& expected : items) {
        // There is no null check here: each text was already found under the sheet, and a missing
        // one stopped the test there.
        EXPECT_TRUE(itemTitled(*window->menuBar(), QString::fromUtf8(expected.text))->isEnabled())
            << expected.text << " after the sheet";
    }
}

}  // namespace
}  // namespace vnl::shell::test
