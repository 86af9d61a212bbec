// A group of the 24-channel unit's LCD buttons survives the application's
// sudden death, and so does its undo: TesselQV in a private session with the
// 24-channel unit stand-alone, its window opened from the Window menu, two
// group selectors clicked through XTest as a user's mouse would, "Create
// Group from Selection" chosen in the 24-Channel menu and the group named in
// its sheet; the application killed with SIGKILL once the group is stored,
// then started again. Menus and sheets are worked through the accessibility
// bus, as a screen reader works them: the menus in the inspector's bar, which
// holds the 24-Channel menu while that unit's window is in front.
//
// Without a window manager no window of the application becomes active, so
// the installer, which waits for the main window to, stays away.

#include <signal.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/session/EditSession.h"
#include "tests/app/session/WindowNames.h"

namespace vnl::app {
namespace {

using vnl::test::eventually;

constexpr char kGroupNameTitle[] = "Group name";

class GroupEditSurvivesAKillTest : public vnl::test::EditSession {
  protected:
    void SetUp() override {
        EditSession::SetUp();
        if (IsSkipped()) {
            return;
        }
        TesselModelData model;
        model.setStandaloneKy(true);
        storeModel(model);
    }

    // Chooses a command of the application's menus, from the inspector's
    // bar, until `done` shows that it was carried out.
    bool choose(const std::string& item, const std::function<bool()>& done) {
        return pressUntil([&] { return findNamed(windowTitled(kInspectorTitle), item); }, done);
    }

    ax::ElementPtr openKyWindow() {
        ax::ElementPtr ky;
        // The unit's menu is in the bar once its window is in front.
        const bool opened = choose("24-Channel Unit", [&] {
            ky = windowTitled(kKyWindowTitle);
            return ky && findNamed(windowTitled(kInspectorTitle), "24-Channel");
        });
        return opened ? ky : nullptr;
    }

    // Picks the buttons at these positions (1 to 24) and makes them a group
    // of that name, as a user does.
    void createGroup(const ax::ElementPtr& ky, const std::string& name,
                     std::initializer_list<int> positions) {
        // The inspector may cover it.
        ASSERT_TRUE(ky->raise());
        for (const int position : positions) {
            const ax::ElementPtr selector =
                findNamed(ky, "Group selector " + std::to_string(position));
            ASSERT_NE(selector, nullptr) << position;
            click(selector);
            ASSERT_TRUE(eventually([&] { return selector->value() == ax::Value{1.0}; }, kSettle))
                << "the click did not pick position " << position;
        }
        ASSERT_TRUE(choose("Create Group from Selection", [&] { return sheetShown() == true; }))
            << "no sheet to name the group in";
        ASSERT_TRUE(typeInto([&] { return nameField(); }, name));
        ASSERT_TRUE(pressUntil(
            [&] {
                const ax::ElementPtr sheet = windowHolding(kGroupNameTitle);
                return sheet ? findTitled(sheet, ax::Role::Button, "OK") : nullptr;
            },
            [&] { return sheetShown() == false; }))
            << "the sheet did not take the name";
    }

    // The naming sheet's field. The sheet stays, hidden, between namings.
    ax::ElementPtr nameField() {
        const ax::ElementPtr sheet = windowHolding(kGroupNameTitle);
        return sheet ? findNamed(sheet, kGroupNameTitle) : nullptr;
    }

    // Whether the naming sheet is shown (a hidden element has no extent);
    // none when that cannot be read.
    std::optional<bool> sheetShown() {
        const ax::ElementPtr field = nameField();
        const auto size = field ? field->size() : std::nullopt;
        return size ? std::optional(size->width > 0) : std::nullopt;
    }

    // The group names of the stored model's selected keyset and layer.
    static std::vector<std::string> storedGroups() {
        std::vector<std::string> names;
        if (const auto model = storedModel()) {
            const TesselKyButtonGroups& groups = model->selectedTesselLayer()->buttonGroups();
            for (std::int64_t group = 0; group < groups.count(); ++group) {
                names.push_back(groups.nameOf(group));
            }
        }
        return names;
    }

    void killAndRestart() {
        ASSERT_EQ(::kill(application_->pid(), SIGKILL), 0);
        EXPECT_EQ(application_->join(), -1);
        startApplication();
    }

    // Whether the restarted application lists the group in its menus.
    bool groupListed(const std::string& name) {
        return findNamed(windowTitled(kInspectorTitle), name) != nullptr;
    }
};

TEST_F(GroupEditSurvivesAKillTest, AGroupAndItsUndoAreThereAfterSigkill) {
    using Names = std::vector<std::string>;
    startApplication();
    ax::ElementPtr ky = openKyWindow();
    ASSERT_NE(ky, nullptr) << "the 24-channel unit's window did not open";
    createGroup(ky, "Horns", {3, 5});
    // Stored within the write-through delay, long before any quit.
    EXPECT_TRUE(eventually([] { return storedGroups() == Names{"Horns"}; }, kSettle))
        << "the group never reached the preferences";

    killAndRestart();
    ky = openKyWindow();
    ASSERT_NE(ky, nullptr);
    EXPECT_TRUE(eventually([&] { return groupListed("Horns"); }, kSettle))
        << "the restarted application lost the group";

    createGroup(ky, "Drums", {7, 8});
    ASSERT_TRUE(eventually([] { return storedGroups() == Names{"Horns", "Drums"}; }, kSettle))
        << "the second group never reached the preferences";
    EXPECT_TRUE(choose("Undo", [] { return storedGroups() == Names{"Horns"}; }))
        << "the undo never reached the preferences";

    killAndRestart();
    ASSERT_NE(openKyWindow(), nullptr);
    EXPECT_TRUE(eventually([&] { return groupListed("Horns"); }, kSettle));
    EXPECT_FALSE(groupListed("Drums")) << "the undone group came back";
}

}  // namespace
}  // namespace vnl::app
