// The inspector's edits applied by the controller: the model changes, the
// driver hears of each change on do, undo and redo, and undo and redo move
// the selection back to what they change.

#include <functional>

#include "app/model/VNL4WayControl.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/model/VNLSpecialAction.h"
#include "app/shell/UndoManager.h"
#include "app/shell/VNLNotifications.h"
#include "tests/app/shell/EditFixture.h"

namespace vnl::shell::test {
namespace {

using namespace common::message;

// The null action type held as an int64, so it can be compared directly with values read from
// messages.
constexpr std::int64_t kNoAction = app::ActionType::NullAction;

// Returns -1 when the message has no action object or the object has no type.
std::int64_t actionTypeIn(const plist::Dict& message) {
    const plist::Dict* action = message.dict(common::VNL_Key_ActionObject);
    return action ? action->int64(common::VNL_Key_ActionType).value_or(-1) : -1;
}

// Only the key pointer is captured; the string literals passed here live for the whole program.
std::function<std::int64_t(const plist::Dict&)> integerIn(const char* key) {
    return [key](const plist::Dict& message) { return message.int64(key).value_or(-1); };
}

// Describes one undoable edit: the control it selects, how the edit is made, the message code the
// driver receives, how to read the edited value from that message, and the values expected after
// do or redo and after undo.
struct EditCase {
    const char* label;
    std::uint32_t group;  // data address of the edited control
    // The control's index within its group.
    std::uint32_t index;
    std::function<void()> edit;
    std::uint32_t code;
    std::function<std::int64_t(const plist::Dict&)> read;
    // The value read from the message after the edit and after its redo.
    std::int64_t done;
    // The value after undo; 7 for the LCD off colour shows that undo restores the earlier value,
    // not zero.
    std::int64_t undone;
};

class UndoableEditsTest : public EditFixture {
  protected:
    // Whether the preferences hold the model as it is now, once the
    // write-through delay has passed.
    bool storedModelIsCurrent() {
        timers.advance(VNLController::kWriteThroughDelay);
        const auto stored = defaults->value(common::VNL_Key_ModelData);
        plist::Dict now;
        controller->modelData()->writeTo(now);
        return stored && stored->dict() && *stored->dict() == now;
    }

    std::vector<EditCase> cases() {
        return {
            {"latch", 0, 0, [this] { post(notification::VNLLatchChange{.latched = true}); },
             kControlLatch, integerIn(common::VNL_Key_Latched), 1, 0},
            {"trackball colour", 11, 1, [this] { post(notification::VNLColorChange{.color = 3}); },
             kControlColor, integerIn(common::VNL_Key_OnColor), 3, 0},
            {"LCD button off colour", 23, 2,
             [this] { post(notification::VNLOffColorChange{.color = 12}); }, kControlOffColor,
             integerIn(common::VNL_Key_OffColor), 12, 7},
            {"insert action", 0, 1,
             [this] {
                 // The action goes into the editor's container first; the posted notification
                 // makes the controller insert a copy of it into the model.
                 container.setAction(std::make_unique<app::VNLButtonSpecialAction>(nullptr, 2));
                 post(notification::VNLInsertEditedAction{});
             },
             kInsertAction, actionTypeIn, app::ActionType::ButtonSpecial, kNoAction},
        };
    }
};

// For each case, the do, the undo and the redo each send one message, so waitForSent asks for the
// first, second and third message with that code, and exactly three must have been sent.
TEST_F(UndoableEditsTest, EachEditTellsTheDriverOnDoUndoAndRedo) {
    for (const EditCase& c : cases()) {
        SCOPED_TRACE(c.label);
        selectData(c.group, c.index);
        // Clearing per case makes each case's message count start at zero.
        driver.clear();
        c.edit();
        const plist::Dict done = waitForSent(c.code, 1);
        EXPECT_EQ(c.read(done), c.done);
        // The message must address the edited control, not merely carry the right value.
        EXPECT_EQ(done.int64(common::VNL_Key_GroupID), c.group);
        EXPECT_EQ(done.int64(common::VNL_Key_ControlIndex), c.index);
        controller->performMenuAction(MenuAction::undo, 0);
        EXPECT_EQ(c.read(waitForSent(c.code, 2)), c.undone);
        controller->performMenuAction(MenuAction::redo, 0);
        EXPECT_EQ(c.read(waitForSent(c.code, 3)), c.done);
        EXPECT_EQ(driver.count(c.code), 3u);
    }
}

// Copying to layers sends one message per layer, with layer indices 0 to 3, and registers a single
// undo that restores all four layers.
TEST_F(UndoableEditsTest, PropertiesGoToEveryLayerWhenCopiedAndComeBackInOneUndo) {
    selectData(11, 0);  // a trackball: brightness
    const auto brightness = [this](std::int64_t layer) {
        const auto* trackball = dynamic_cast<const app::VNL4WayControl*>(
            controller->modelData()->controlForKeyset(0, layer, 11, 0));
        return trackball ? trackball->brightness() : -1;
    };
    const std::int64_t before = brightness(0);
    post(notification::VNLBrightnessChange{.brightness = 40, .copyToLayers = true});
    ASSERT_TRUE(driver.waitFor(kControlBrightness, 4));
    std::vector<std::int64_t> layers;
    for (const auto& message : sent(kControlBrightness)) {
        layers.push_back(message.int64(common::VNL_Key_LayerIndex).value_or(-1));
        EXPECT_EQ(message.int64(common::VNL_Key_Brightness), 40);
    }
    EXPECT_EQ(layers, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(controller->undoManager().undoMenuItemTitle(), "Undo Change Brightness");
    // The slider let go where it was: no edit.
    post(notification::VNLBrightnessChange{.brightness = 40, .copyToLayers = true});
    controller->performMenuAction(MenuAction::undo, 0);
    // Eight messages: four for the edit and four for its undo.
    ASSERT_TRUE(driver.waitFor(kControlBrightness, 8));
    for (std::int64_t layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(brightness(layer), before) << layer;
    }
    EXPECT_FALSE(controller->undoManager().canUndo());
    controller->performMenuAction(MenuAction::redo, 0);
    EXPECT_EQ(brightness(3), 40);

    post(notification::VNLUserNameChange{.userName = "Zoom", .copyToLayers = true});
    ASSERT_TRUE(driver.waitFor(kControlUserName, 4));
    for (std::int64_t layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(controller->modelData()->controlForKeyset(0, layer, 11, 0)->userName(), "Zoom");
    }

    // A jog sensitivity for a control without one: nothing changes, nothing is sent.
    post(notification::VNLJogSensChange{.sensitivity = 9});
    // The trackball has no jog sensitivity, so after 50 ms of events no message with that code may
    // have been sent.
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(driver.count(kJogSensitivity), 0u);
}

// The edit is made in keyset 0, layer index 2. Undoing it after moving to keyset 1, layer 0 and
// control 8/5 must bring the controller, the model and the driver back to keyset 0, layer 2 and
// control 0/3.
TEST_F(UndoableEditsTest, UndoAfterSwitchingKeysetAndLayerSelectsTheEditedOneEverywhere) {
    controller->modelData()->addKeysetWithName("Other", plist::fourCCFromString("Othr"));
    controller->handleVNLLayerSelector(2);
    selectData(0, 3);  // M4 in keyset 0, layer 3
    post(notification::VNLLatchChange{.latched = true});
    ASSERT_TRUE(driver.waitFor(kControlLatch));

    controller->setSelectedKeyset(1);
    controller->handleVNLLayerSelector(0);
    selectData(8, 5);
    driver.clear();
    controller->undoManager().undo();

    EXPECT_EQ(controller->selectedKeyset(), 0);
    EXPECT_EQ(controller->selectedLayer(), 2);
    EXPECT_EQ(controller->modelData()->selectedKeysetIndex(), 0);
    EXPECT_EQ(controller->modelData()->selectedLayerIndex(), 2);
    EXPECT_EQ(controller->modelDataGroupIndex(), 0);
    EXPECT_EQ(controller->modelDataControlIndex(), 3);
    EXPECT_EQ(controller->selectedGroup(), 0);
    EXPECT_EQ(controller->selectedControl(), 3);
    EXPECT_FALSE(controller->modelData()->controlForKeyset(0, 2, 0, 3)->latched());
    // Reads the first payload byte of the latest message with the code, or -1 when there is none.
    const auto lastIndex = [&](std::uint32_t code) {
        const auto all = driver.messagesWithCode(code);
        return all.empty() ? -1 : static_cast<int>(all.back().payload[0]);
    };
    // eventually is used because the driver's messages arrive through Qt's event loop, not during
    // the undo call.
    EXPECT_TRUE(vnl::test::eventually([&] { return lastIndex(kEditKeyset) == 0; }));
    EXPECT_TRUE(vnl::test::eventually([&] { return lastIndex(kEditLayer) == 2; }));
    // The highlight moves from the control selected in between.
    const auto lastHighlights = [&] {
        const auto all = driver.messagesWithCode(kControlState);
        std::vector<std::uint8_t> last;
        // Looks at only the last two messages, starting from 0 when fewer than two have been sent.
        for (std::size_t i = all.size() >= 2 ? all.size() - 2 : 0; i < all.size(); ++i) {
            last.insert(last.end(), {all[i].payload[0], all[i].payload[4], all[i].payload[12]});
        }
        return last;
    };
    // The expected bytes show first the control 8/5 selected in between, with a final 0, and then
    // the edited control 0/3, with a final 1.
    EXPECT_TRUE(vnl::test::eventually(
        [&] { return lastHighlights() == std::vector<std::uint8_t>{8, 5, 0, 0, 3, 1}; }));
}

TEST_F(UndoableEditsTest, DeletingACopiedActionAndItsUndoKeepEachLayersOwnAction) {
    selectData(0, 2);
    app::VNLModelData& model = *controller->modelData();
    // Layers 0, 2 and 3 each get a special action whose mode equals the layer; layer 1 gets none,
    // so the undo can be checked per layer.
    for (std::int64_t layer = 0; layer < 4; ++layer) {
        app::VNLControl* control = model.controlForKeyset(0, layer, 0, 2);
        if (layer == 1) {
            control->setAction(nullptr);
        } else {
            // The action is a local that ends with this iteration, so the checks of mode and owner
            // after the undo can only pass if each control keeps its own copy.
            const app::VNLButtonSpecialAction action(nullptr, layer);
            control->setAction(&action);
        }
    }
    post(notification::VNLDeleteAction{.copyToLayers = true});
    // Four messages, one per layer, each carrying no action.
    ASSERT_TRUE(driver.waitFor(kInsertAction, 4));
    for (const auto& message : sent(kInsertAction)) {
        EXPECT_EQ(actionTypeIn(message), kNoAction);
    }
    for (std::int64_t layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(model.controlForKeyset(0, layer, 0, 2)->action(), nullptr);
    }
    EXPECT_EQ(controller->undoManager().undoMenuItemTitle(), "Undo Delete Control Action");

    controller->undoManager().undo();
    ASSERT_TRUE(driver.waitFor(kInsertAction, 8));
    for (std::int64_t layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE(layer);
        const app::VNLAction* action = model.controlForKeyset(0, layer, 0, 2)->action();
        if (layer == 1) {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        // Each layer gets back its own mode, and the restored action points to the control on that
        // layer as its owner.
        EXPECT_EQ(dynamic_cast<const app::VNLSpecialAction*>(action)->mode(), layer);
        EXPECT_EQ(action->owningControl(), model.controlForKeyset(0, layer, 0, 2));
    }
}

// visibleEditorUpdate is expected false for the insert and true for its undo. The model's action
// must also be a different object from the editor container's.
TEST_F(UndoableEditsTest, AnInsertRefreshesTheEditorOnlyOnUndoAndTheModelKeepsItsOwnCopy) {
    selectData(0, 4);
    std::vector<bool> refresh;
    auto watch = notifications.addObserver<notification::VNLRemoteSelectionChange>(
        [&](const notification::VNLRemoteSelectionChange& n) {
            refresh.push_back(n.visibleEditorUpdate);
        });
    container.setAction(std::make_unique<app::VNLButtonSpecialAction>(nullptr, 3));
    post(notification::VNLInsertEditedAction{});
    const app::VNLAction* stored = controller->modelData()->controlForKeyset(0, 0, 0, 4)->action();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, container.action());
    controller->undoManager().undo();
    EXPECT_EQ(refresh, (std::vector<bool>{false, true}));
}

TEST_F(UndoableEditsTest, ADisplayFunctionIsSentAsADisplayActionAndUndone) {
    // Selects display 1; that index comes back as the control index in the display-action message.
    controller->handleDisplay(1, 0);
    driver.clear();
    auto text = std::make_unique<app::VNLLCDDisplayTextAction>(nullptr, "Hello");
    container.setAction(std::move(text));
    post(notification::VNLInsertEditedDisplayAction{});
    const plist::Dict done = waitForSent(kInsertDisplayAction, 1);
    EXPECT_EQ(actionTypeIn(done), app::ActionType::LCDDisplayText);
    EXPECT_EQ(done.int64(common::VNL_Key_ControlIndex), 1);
    controller->undoManager().undo();
    // After the undo, the display no longer carries a text action, and the redo item names the
    // edit.
    EXPECT_NE(actionTypeIn(waitForSent(kInsertDisplayAction, 2)), app::ActionType::LCDDisplayText);
    EXPECT_EQ(controller->undoManager().redoMenuItemTitle(), "Redo Edit Display Function");
}

TEST_F(UndoableEditsTest, EveryEditItsUndoAndItsRedoReachTheStoreAfterTheDelay) {
    struct StoreCase {
        const char* label;
        std::function<void()> select;
        std::function<void()> edit;
        bool undoable;
    };
    std::vector<StoreCase> table;
    for (const EditCase& c : cases()) {
        // c is captured by value because the vector returned by cases() is destroyed when this
        // loop ends, and the lambda runs later.
        table.push_back({c.label, [this, c] { selectData(c.group, c.index); }, c.edit, true});
    }
    const std::vector<StoreCase> more = {
        {"user name", [this] { selectData(0, 5); },
         [this] { post(notification::VNLUserNameChange{.userName = "Zoom"}); }, true},
        {"brightness", [this] { selectData(11, 0); },
         [this] { post(notification::VNLBrightnessChange{.brightness = 40}); }, true},
        {"jog sensitivity", [this] { selectData(1, 5); },
         [this] { post(notification::VNLJogSensChange{.sensitivity = 9}); }, true},
        {"display name", [this] { controller->handleDisplay(1, 0); },
         [this] { post(notification::VNLDisplayUserNameChange{.userName = "Levels"}); }, true},
        {"display function", [this] { controller->handleDisplay(1, 0); },
         [this] {
             container.setAction(std::make_unique<app::VNLLCDDisplayTextAction>(nullptr, "Hi"));
             post(notification::VNLInsertEditedDisplayAction{});
         },
         true},
    };
    table.insert(table.end(), more.begin(), more.end());

    // The store is checked after the edit, after its undo and after its redo, with the delay
    // passing each time.
    for (const StoreCase& c : table) {
        SCOPED_TRACE(c.label);
        c.select();
        c.edit();
        EXPECT_TRUE(storedModelIsCurrent());
        if (!c.undoable) {
            continue;
        }
        controller->undoManager().undo();
        EXPECT_TRUE(storedModelIsCurrent()) << "undo";
        controller->undoManager().redo();
        EXPECT_TRUE(storedModelIsCurrent()) << "redo";
    }
}

// A typed name is undone under its own name, before the edits made ahead of
// it; a name handed in again unchanged (the field losing the focus) is no
// edit.
TEST_F(UndoableEditsTest, ATypedNameIsUndoneBeforeOlderEdits) {
    app::VNLModelData& model = *controller->modelData();
    // The sequence is: a latch on 0/1, a name on 0/3 copied to all layers and posted twice, then a
    // display name. Two undos must remove the display name first and then the name on every layer,
    // leaving the latch as the next undo.
    selectData(0, 1);
    post(notification::VNLLatchChange{.latched = true});
    selectData(0, 3);
    post(notification::VNLUserNameChange{.userName = "Zoom", .copyToLayers = true});
    post(notification::VNLUserNameChange{.userName = "Zoom", .copyToLayers = true});
    // Four messages, one per layer, for the name.
    ASSERT_TRUE(driver.waitFor(kControlUserName, 4));
    EXPECT_EQ(controller->undoManager().undoMenuItemTitle(), "Undo Change Name");
    controller->handleDisplay(1, 0);
    post(notification::VNLDisplayUserNameChange{.userName = "Levels"});
    EXPECT_EQ(model.displayForKeyset(0, 0, 0, 1)->userName(), "Levels");

    controller->performMenuAction(MenuAction::undo, 0);
    EXPECT_EQ(model.displayForKeyset(0, 0, 0, 1)->userName().value_or(""), "");
    // Selecting another control before the undo shows that the undo moves the selection back to
    // 0/3.
    selectData(0, 0);
    controller->performMenuAction(MenuAction::undo, 0);
    ASSERT_TRUE(driver.waitFor(kControlUserName, 8));
    for (std::int64_t layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(model.controlForKeyset(0, layer, 0, 3)->userName().value_or(""), "") << layer;
    }
    EXPECT_EQ(model.selectedControlIndex(), 3) << "the undo shows the control it changed";
    EXPECT_EQ(controller->undoManager().undoActionName(), "Change Latch Style");
    controller->performMenuAction(MenuAction::redo, 0);
    EXPECT_EQ(model.controlForKeyset(0, 2, 0, 3)->userName(), "Zoom");
}

// Locked after an edit or its undo: neither the undo nor the redo that would
// change the keyset runs (the menu item is greyed) until it is unlocked, and
// then it changes the keyset's contents, never its lock. The greyed item
// says which lock holds it.
TEST_F(UndoableEditsTest, ALockedKeysetHoldsUndoAndRedoUntilItIsUnlocked) {
    // The first case holds a redo made after an undo; the second holds an undo of an inserted
    // action.
    const struct {
        const char* label;
        std::function<void()> edit;
        bool undoFirst;
        MenuAction held;
    } cases[] = {
        {"set all controls, undo, lock, redo",
         [this] { controller->performMenuAction(MenuAction::handleSetAllMenuItems, 0); }, true,
         MenuAction::redo},
        {"keystroke, lock, undo",
         [this] {
             selectData(0, 0);
             container.setAction(std::make_unique<app::VNLButtonSpecialAction>(nullptr, 2));
             post(notification::VNLInsertEditedAction{});
         },
         false, MenuAction::undo},
    };
    app::VNLModelData& model = *controller->modelData();
    // A serialization of keyset 0 is used to tell whether a held action changed anything in it.
    const auto archive = [&] {
        plist::Dict dict;
        model.keysetAtIndex(0)->writeTo(dict);
        return dict;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        controller->setSelectedKeyset(0);
        c.edit();
        if (c.undoFirst) {
            controller->performMenuAction(MenuAction::undo, 0);
        }
        // The lock is toggled through the menu; the unlocked run below checks that the held action
        // then changes the keyset's contents but not its lock.
        controller->performMenuAction(MenuAction::handleLockUnlockMenu, 0);
        ASSERT_TRUE(model.keysetAtIndex(0)->locked());
        const plist::Dict locked = archive();
        // A fresh item each time, so the tooltip written by one validation cannot carry over to
        // the next.
        MenuItem item{c.held, 0, {}, true, false};
        EXPECT_FALSE(controller->validateMenuItem(item));
        EXPECT_EQ(item.toolTip, "The Default keyset is locked: unlock it to " +
                                    std::string(c.held == MenuAction::undo ? "undo" : "redo") +
                                    " this.");
        controller->performMenuAction(c.held, 0);
        EXPECT_EQ(archive(), locked);

        controller->performMenuAction(MenuAction::handleLockUnlockMenu, 0);
        const plist::Dict unlocked = archive();
        item = MenuItem{c.held, 0, {}, true, false};
        EXPECT_TRUE(controller->validateMenuItem(item));
        EXPECT_EQ(item.toolTip, "");
        controller->performMenuAction(c.held, 0);
        EXPECT_NE(archive(), unlocked);
        EXPECT_FALSE(model.keysetAtIndex(0)->locked());
        // Clears the history so the next case starts with nothing to undo or redo.
        controller->undoManager().removeAllActions();
    }
}

// After kLevels plus five settings, only the newest kLevels can be undone, which leaves the value
// at 5; a new setting then empties the redo list.
TEST(UndoManager, KeepsTheNewestLevelsAndAFreshEditForgetsRedo) {
    UndoManager undo;
    int value = 0;
    std::function<void(int)> set = [&](int next) {
        const int old = value;
        value = next;
        // Because set registers its own inverse, calling it from an undo records the redo that
        // canRedo then reports.
        undo.registerUndo([&, old] { set(old); }, std::nullopt);
        undo.setActionName("Set");
    };
    for (int i = 1; i <= static_cast<int>(UndoManager::kLevels) + 5; ++i) {
        set(i);
    }
    int undone = 0;
    while (undo.canUndo()) {
        undo.undo();
        ++undone;
    }
    EXPECT_EQ(undone, static_cast<int>(UndoManager::kLevels));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Set");
    set(42);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Set");
}

}  // namespace
}  // namespace vnl::shell::test
