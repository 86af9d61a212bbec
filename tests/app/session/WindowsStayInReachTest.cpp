// The application's windows on a desktop with a window manager (openbox),
// on a large and a small screen, worked with the real pointer and keyboard
// (XTest) as a user works them: the inspector dragged by its title bar comes
// back exactly there after every quit and start, and so do the main window,
// the keyset summary and the 24-channel unit's window; the place of the
// first start survives a restart with the inspector's menu bar on the
// screen; a stored place out of reach (far off, a monitor gone from the
// left, numbers beyond any screen) comes back in view with the menu titles;
// the expander and the summary with no place yet open beside the picture.
// The 24-Channel menu in the inspector's bar opens under the pointer while
// the unit's window was in front, and its commands work.

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/app/session/DesktopSession.h"
#include "tests/app/session/WindowNames.h"

namespace vnl::app {
namespace {

using namespace std::chrono_literals;
using vnl::test::eventually;
using Rect = vnl::test::WindowStacking::Rect;

constexpr char kExpanderTitle[] = "Tessel Expander";
constexpr char kMainWindowPlaceKey[] = "NSWindow Frame VNLMainWindPos";
// Each one quits as soon as the windows stand: a place that moves by a
// title bar or a border at some starts shows within these.
constexpr int kRestarts = 10;

class WindowsStayInReachTest : public vnl::test::DesktopSession,
                               public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        screen_ = GetParam();
        DesktopSession::SetUp();
    }

    void restart() {
        quitApplication();
        ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    }

    // Nothing when the menu failed (and said so).
    std::optional<Rect> openSummary() {
        chooseFromMenu("Window", kSummaryTitle);
        if (HasFatalFailure()) {
            return std::nullopt;
        }
        return settledFrame([&] { return managed(kSummaryTitle); });
    }

    // The title bar is on the screen, and so is the inspector's menu bar.
    bool titleAndMenusOnScreen(const Rect& frame) {
        const Rect screen = stacking_->screen();
        const bool titleBar = frame.y >= 0 && frame.y < screen.height && frame.x < screen.width &&
                              frame.x + frame.width > 0;
        const ax::ElementPtr menu = findNamed(windowTitled(kInspectorTitle), "TesselQV");
        const auto at = menu ? menu->position() : std::nullopt;
        return titleBar && at && at->y >= 0 && at->y < screen.height && at->x >= 0 &&
               at->x < screen.width;
    }
};

std::string describe(const Rect& frame) {
    return "(" + std::to_string(frame.x) + ", " + std::to_string(frame.y) + ")";
}

// Every window that keeps a place: the inspector where the user dragged it,
// the main window, the summary and the unit's window where they first stood.
TEST_P(WindowsStayInReachTest, EveryWindowComesBackToThePixelOverQuickRestarts) {
    TesselModelData model;
    model.setStandaloneKy(true);
    storeModel(model);
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    const auto first = settledFrame([&] { return inspector(); });
    ASSERT_TRUE(first) << stacking_->describe();
    const Rect screen = stacking_->screen();
    // Towards the middle of the screen, wherever the first start put it.
    const int byX = (screen.width / 3) - first->x;
    const int byY = (screen.height / 5) - first->y;
    dragTitleBar(*first, byX, byY);
    const auto moved = settledFrame([&] { return inspector(); });
    ASSERT_TRUE(moved);
    ASSERT_EQ(describe(*moved), describe(Rect{first->x + byX, first->y + byY}))
        << "the drag did not move the inspector:\n"
        << stacking_->describe();
    const auto picture = settledFrame([&] { return managed(kMainWindowTitle); });
    ASSERT_TRUE(picture);
    const auto ky = settledFrame([&] { return managed(kKyWindowTitle); });
    ASSERT_TRUE(ky) << stacking_->describe();
    std::optional<Rect> summary;
    ASSERT_NO_FATAL_FAILURE(summary = openSummary());
    ASSERT_TRUE(summary) << "the summary did not open:\n" << stacking_->describe();

    for (int start = 1; start <= kRestarts; ++start) {
        ASSERT_NO_FATAL_FAILURE(restart());
        const auto again = settledFrame([&] { return inspector(); });
        ASSERT_TRUE(again);
        EXPECT_EQ(describe(*again), describe(*moved)) << "the inspector after restart " << start;
        const auto pictureAgain = settledFrame([&] { return managed(kMainWindowTitle); });
        ASSERT_TRUE(pictureAgain);
        EXPECT_EQ(describe(*pictureAgain), describe(*picture))
            << "the main window after restart " << start;
        const auto kyAgain = settledFrame([&] { return managed(kKyWindowTitle); });
        ASSERT_TRUE(kyAgain);
        EXPECT_EQ(describe(*kyAgain), describe(*ky)) << "the unit's window after restart " << start;
        std::optional<Rect> summaryAgain;
        ASSERT_NO_FATAL_FAILURE(summaryAgain = openSummary());
        ASSERT_TRUE(summaryAgain);
        EXPECT_EQ(describe(*summaryAgain), describe(*summary))
            << "the summary after restart " << start;
    }
}

TEST_P(WindowsStayInReachTest, TheFirstStartPlaceSurvivesARestartWithTheMenuBarOnScreen) {
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    const auto first = settledFrame([&] { return inspector(); });
    ASSERT_TRUE(first);
    EXPECT_TRUE(eventually([&] { return titleAndMenusOnScreen(*first); }, kSettle))
        << describe(*first) << "\n"
        << stacking_->describe();

    ASSERT_NO_FATAL_FAILURE(restart());
    const auto again = settledFrame([&] { return inspector(); });
    ASSERT_TRUE(again);
    EXPECT_EQ(describe(*again), describe(*first));
    EXPECT_TRUE(eventually([&] { return titleAndMenusOnScreen(*again); }, kSettle))
        << describe(*again);
}

// Places a settings file may hold (another screen, a monitor gone from the
// left, a damaged file): the inspector opens whole in view with its menu
// titles, the main window in view.
TEST_P(WindowsStayInReachTest, AStoredPlaceOutOfReachComesBackInView) {
    const struct {
        const char* inspector;
        const char* main;
    } stored[] = {{"5000 -300", "-2147483648 100"}, {"-400 100", "99999999999 5"},
                  {"2147483647 0", "4294967396 4294967396"}};
    for (const auto& places : stored) {
        SCOPED_TRACE(std::string(places.inspector) + " / " + places.main);
        const auto settings = prefs::FileDomain::open(kPreferencesDomain);
        ASSERT_TRUE(settings->setValue(kInspectorPlaceKey,
                                       plist::Value(std::string(places.inspector))));
        ASSERT_TRUE(
            settings->setValue(kMainWindowPlaceKey, plist::Value(std::string(places.main))));
        ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
        const auto frame = settledFrame([&] { return inspector(); });
        ASSERT_TRUE(frame);
        const Rect screen = stacking_->screen();
        EXPECT_TRUE(frame->x >= 0 && frame->y >= 0 && frame->x + frame->width <= screen.width &&
                    frame->y + frame->height <= screen.height)
            << "the inspector stands at " << describe(*frame) << ", " << frame->width << " x "
            << frame->height;
        EXPECT_TRUE(eventually([&] { return titleAndMenusOnScreen(*frame); }, kSettle));
        const auto picture = settledFrame([&] { return managed(kMainWindowTitle); });
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->x >= 0 && picture->y >= 0 && picture->x < screen.width &&
                    picture->y < screen.height)
            << "the main window stands at " << describe(*picture);
        quitApplication();
    }
}

TEST_P(WindowsStayInReachTest, The24ChannelMenuOpensUnderThePointerAndItsCommandsWork) {
    TesselModelData model;
    model.setStandaloneKy(true);
    storeModel(model);
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    ax::ElementPtr ky;
    ASSERT_TRUE(eventually([&] { return (ky = windowTitled(kKyWindowTitle)) != nullptr; },
                           kSettle))
        << "the 24-channel unit's window did not open";
    // Where the window manager and the application have put it: its buttons
    // are clicked where a user sees them.
    ASSERT_TRUE(settledFrame([&] { return stacking_->window(application_->pid(), kKyWindowTitle); }))
        << stacking_->describe();

    // Two buttons picked in the unit's window: it comes to the front, and
    // its menu into the inspector's bar.
    for (const int position : {3, 5}) {
        ax::ElementPtr selector;
        ASSERT_TRUE(eventually(
            [&] {
                selector = findNamed(ky, "Group selector " + std::to_string(position));
                return selector && selector->position();
            },
            kSettle));
        click(selector);
        ASSERT_TRUE(eventually([&] { return selector->value() == ax::Value{1.0}; }, kSettle))
            << "the click did not pick position " << position;
    }
    ax::ElementPtr title;
    ASSERT_TRUE(eventually(
        [&] {
            title = findNamed(windowTitled(kInspectorTitle), "24-Channel");
            return title && title->position() && title->size();
        },
        kSettle))
        << "no 24-Channel menu in the inspector's bar";

    // The click on the title brings the inspector to the front; the menu
    // stays and opens.
    ASSERT_NO_FATAL_FAILURE(clickCentre(title));
    ax::ElementPtr create;
    ASSERT_TRUE(eventually(
        [&] {
            create = findNamed(windowTitled(kInspectorTitle), "Create Group from Selection");
            const auto size = create ? create->size() : std::nullopt;
            return size && size->width > 0 && size->height > 0;
        },
        kSettle))
        << "the 24-Channel menu did not open";
    EXPECT_NE(findNamed(windowTitled(kInspectorTitle), "24-Channel"), nullptr)
        << "the menu's title left the bar";
    ASSERT_NO_FATAL_FAILURE(clickCentre(create));
    ax::ElementPtr nameField;
    ASSERT_TRUE(eventually(
        [&] {
            const ax::ElementPtr sheet = windowHolding("Group name");
            nameField = sheet ? findNamed(sheet, "Group name") : nullptr;
            const auto size = nameField ? nameField->size() : std::nullopt;
            return size && size->width > 0;
        },
        kSettle))
        << "the command did not open the sheet to name the group in";
    ASSERT_NO_FATAL_FAILURE(clickCentre(nameField));
    type("horns");
    ASSERT_TRUE(eventually([&] { return nameField->value() == ax::Value{std::string("horns")}; }, kSettle))
        << "the name did not reach the field";
    pressReturn();
    EXPECT_TRUE(eventually(
        [] {
            const auto stored = storedModel();
            const TesselKyButtonGroups* groups =
                stored ? &stored->selectedTesselLayer()->buttonGroups() : nullptr;
            return groups && groups->count() == 1 && groups->nameOf(0) == "horns";
        },
        kSettle))
        << "the group was not made";
}

// Windows with no place yet open whole on the screen beside the picture: on a
// screen with room below it they leave it clear, on a small one they cover
// at most a strip at its bottom edge, never the keys and buttons above.
TEST_P(WindowsStayInReachTest, WindowsWithNoPlaceOpenBesideThePicture) {
    constexpr int kBottomStrip = 64;
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    const auto picture = settledFrame([&] { return managed(kMainWindowTitle); });
    ASSERT_TRUE(picture);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Window", "Expander"));
    const auto expander = settledFrame([&] { return managed(kExpanderTitle); });
    ASSERT_TRUE(expander) << stacking_->describe();
    std::optional<Rect> summary;
    ASSERT_NO_FATAL_FAILURE(summary = openSummary());
    ASSERT_TRUE(summary) << stacking_->describe();
    const Rect screen = stacking_->screen();
    for (const auto& [what, frame] : {std::pair{"the expander", *expander},
                                      std::pair{"the summary", *summary}}) {
        EXPECT_TRUE(frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width &&
                    frame.y + frame.height <= screen.height)
            << what << " stands at " << describe(frame) << ", " << frame.width << " x "
            << frame.height;
        const bool besideHorizontally =
            frame.x >= picture->x + picture->width || frame.x + frame.width <= picture->x;
        const int covered = picture->y + picture->height - frame.y;
        EXPECT_TRUE(besideHorizontally || covered <= kBottomStrip)
            << what << " covers the picture: " << describe(frame) << " over "
            << describe(*picture) << "\n"
            << stacking_->describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowsStayInReachTest,
                         ::testing::Values("1920x1200", "1280x1024"));

}  // namespace
}  // namespace vnl::app
