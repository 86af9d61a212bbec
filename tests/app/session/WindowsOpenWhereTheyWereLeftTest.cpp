// Every window that keeps a place opens exactly where it was left, on a
// desktop as a loaded machine makes it: the window manager is held while
// the application shows its windows at the start, and again while it shows
// the keyset summary, so that each window is framed long after Qt showed it
// and Qt learns its frame last; or it lags all through the start, stopped
// anywhere in its work. Over several starts no window moves by a
// pixel, and what each quit stores is what the start read. A stored place a
// little left of the screen (a monitor gone from the left) opens with every
// menu title of the inspector's bar on the screen, and says so in the log.
// The summary with no place yet opens clear of the windows already there.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/log/Log.h"
#include "tests/app/session/DesktopSession.h"
#include "tests/app/session/WindowNames.h"
#include "tests/fixtures/ScopedEnv.h"

namespace vnl::app {
namespace {

using namespace std::chrono_literals;
using vnl::test::eventually;
using Rect = vnl::test::WindowStacking::Rect;

// How long the window manager stays held once the application has shown
// its windows: far past the moment Qt has them mapped, as on a machine
// loaded many times over.
constexpr auto kHeld = 2s;
constexpr int kStarts = 3;

struct KeptPlace {
    const char* key;
    const char* title;  // the inspector's: the start of it
    int x;
    int y;
};
// Odd places, apart from where anything would put the windows by itself.
constexpr KeptPlace kPlaces[] = {
    {"NSWindow Frame VNLMainWindPos", "Tessel", 41, 37},
    {kInspectorPlaceKey, "Inspector: ", 1397, 89},
    {"NSWindow Frame VNLTesselKyWindPos", kKyWindowTitle, 73, 701},
    {"NSWindow Frame VNLKeySumPos", kSummaryTitle, 1003, 653},
};
constexpr const char* kMenuTitles[] = {"TesselQV", "Keyset", "Edit", "Window", "Connection"};

std::string describe(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The window manager given a few milliseconds now and then, as one starved
// of the processor on a loaded machine runs: held and let go by turns while
// this lives, so that it stops anywhere in its work, between mapping a
// window and telling the window's frame too.
class LaggingWindowManager {
  public:
    explicit LaggingWindowManager(vnl::test::OpenboxServer& manager)
        : manager_(manager), turns_([this] { takeTurns(); }) {}
    ~LaggingWindowManager() {
        stop_ = true;
        turns_.join();
    }
    LaggingWindowManager(const LaggingWindowManager&) = delete;
    LaggingWindowManager& operator=(const LaggingWindowManager&) = delete;

  private:
    static constexpr auto kRuns = 3ms;
    static constexpr auto kHeld = 40ms;

    void takeTurns() {
        while (!stop_) {
            manager_.hold();
            std::this_thread::sleep_for(kHeld);
            manager_.release();
            std::this_thread::sleep_for(kRuns);
        }
    }

    vnl::test::OpenboxServer& manager_;
    std::atomic<bool> stop_ = false;
    std::thread turns_;
};

class WindowsOpenWhereTheyWereLeftTest : public vnl::test::DesktopSession {
  protected:
    WindowsOpenWhereTheyWereLeftTest() { screen_ = "1920x1200"; }

    static void storePlace(const char* key, const std::string& place) {
        ASSERT_TRUE(
            prefs::FileDomain::open(kPreferencesDomain)->setValue(key, plist::Value(place)));
    }
    static std::string storedPlace(const char* key) {
        const auto stored = prefs::FileDomain::open(kPreferencesDomain)->value(key);
        const std::string* text = stored ? stored->string() : nullptr;
        return text ? *text : std::string("nothing");
    }

    // The application has shown the window of that title (the inspector's:
    // beginning so), as Qt has it: mapped or only asked to be.
    bool shownByTheApplication(const std::string& title) {
        auto windows = ax_->windows(application_->pid());
        for (const auto& window : windows ? *windows : ax::ElementList{}) {
            const std::string named = window->title().value_or("");
            if (named == title || (title == kInspectorTitle && named.rfind(title, 0) == 0)) {
                return true;
            }
        }
        return false;
    }

    // The titles of the windows the application has shown, for failure
    // messages.
    std::string shownTitles() {
        std::string titles;
        auto windows = ax_->windows(application_->pid());
        for (const auto& window : windows ? *windows : ax::ElementList{}) {
            titles += "\"" + window->title().value_or("") + "\" ";
        }
        return titles;
    }

    std::optional<Managed> framed(const std::string& title) {
        return title == kInspectorTitle ? inspector() : managed(title);
    }

    // Once the application has shown the windows of these titles, the
    // window manager stays held a while longer, then goes on.
    void holdTheWindowManagerUntilShown(std::initializer_list<const char*> titles) {
        const bool shown = eventually(
            [&] {
                for (const char* title : titles) {
                    if (!shownByTheApplication(title)) {
                        return false;
                    }
                }
                return true;
            },
            kStartLimit);
        std::this_thread::sleep_for(kHeld);
        windowManager_->release();
        ASSERT_TRUE(shown) << "the application showed only " << shownTitles();
    }

    static void storeAModelAndThePlaces() {
        TesselModelData model;
        model.setStandaloneKy(true);
        storeModel(model);
        for (const KeptPlace& kept : kPlaces) {
            storePlace(kept.key, std::to_string(kept.x) + " " + std::to_string(kept.y));
        }
    }

    void expectEveryPlaceStored(int start) {
        for (const KeptPlace& kept : kPlaces) {
            EXPECT_EQ(storedPlace(kept.key), std::to_string(kept.x) + " " + std::to_string(kept.y))
                << "stored at the quit after start " << start;
        }
    }

    // Clicks the close button of the window manager's frame (openbox's
    // theme: the last button of the title bar, at its right end).
    static void clickCloseButton(const Rect& frame) {
        constexpr int kFromTheRight = 11;
        constexpr int kTitleMiddle = 10;
        clickAt({static_cast<double>(frame.x + frame.width - kFromTheRight),
                 static_cast<double>(frame.y + kTitleMiddle)});
    }

    void expectFramedAtItsPlace(const KeptPlace& kept, int start) {
        const auto frame = settledFrame([&] { return framed(kept.title); });
        ASSERT_TRUE(frame) << kept.title << " did not open:\n" << stacking_->describe();
        EXPECT_EQ(describe(frame->x, frame->y), describe(kept.x, kept.y))
            << kept.title << " at start " << start << "\n"
            << stacking_->describe();
    }
};

TEST_F(WindowsOpenWhereTheyWereLeftTest, EveryWindowOpensToThePixelWhileTheWindowManagerIsHeld) {
    ASSERT_NO_FATAL_FAILURE(storeAModelAndThePlaces());
    for (int start = 1; start <= kStarts; ++start) {
        // The installer and the unit's window come once the main window is
        // active, which takes the window manager.
        windowManager_->hold();
        ASSERT_NO_FATAL_FAILURE(startApplication());
        ASSERT_NO_FATAL_FAILURE(holdTheWindowManagerUntilShown({kMainWindowTitle, kInspectorTitle}));
        ASSERT_NO_FATAL_FAILURE(dismissTheInstaller());
        for (const KeptPlace& kept : kPlaces) {
            if (kept.title != std::string(kSummaryTitle)) {
                expectFramedAtItsPlace(kept, start);
            }
        }
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Window", kSummaryTitle, [&] { windowManager_->hold(); }));
        ASSERT_NO_FATAL_FAILURE(holdTheWindowManagerUntilShown({kSummaryTitle}));
        expectFramedAtItsPlace(kPlaces[std::size(kPlaces) - 1], start);

        quitApplication();
        expectEveryPlaceStored(start);
    }
}

TEST_F(WindowsOpenWhereTheyWereLeftTest, EveryWindowOpensToThePixelWhileTheWindowManagerLags) {
    ASSERT_NO_FATAL_FAILURE(storeAModelAndThePlaces());
    for (int start = 1; start <= kStarts; ++start) {
        {
            const LaggingWindowManager lagging(*windowManager_);
            ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
            for (const KeptPlace& kept : kPlaces) {
                if (kept.title != std::string(kSummaryTitle)) {
                    expectFramedAtItsPlace(kept, start);
                }
            }
            ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Window", kSummaryTitle));
            expectFramedAtItsPlace(kPlaces[std::size(kPlaces) - 1], start);
        }
        quitApplication();
        expectEveryPlaceStored(start);
    }
}

// Closed by its close button and shown again from the Window menu, the
// summary comes back where it was closed, whether the window manager frames
// it at once or only after being held a while after the menu click; what
// each close stores is that place, and the next start opens it there too.
TEST_F(WindowsOpenWhereTheyWereLeftTest, TheSummaryClosedAndShownAgainComesBackToThePixel) {
    constexpr int kReopens = 30;
    constexpr auto kShortestHold = 200ms;
    constexpr auto kLongestHold = 2000ms;
    const KeptPlace& summary = kPlaces[std::size(kPlaces) - 1];
    const std::string place = std::to_string(summary.x) + " " + std::to_string(summary.y);
    ASSERT_NO_FATAL_FAILURE(storeAModelAndThePlaces());
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Window", kSummaryTitle));
    expectFramedAtItsPlace(summary, 1);
    for (int reopen = 1; reopen <= kReopens; ++reopen) {
        SCOPED_TRACE("reopen " + std::to_string(reopen));
        const auto frame = settledFrame([&] { return managed(kSummaryTitle); });
        ASSERT_TRUE(frame) << stacking_->describe();
        ASSERT_NO_FATAL_FAILURE(clickCloseButton(*frame));
        ASSERT_TRUE(eventually([&] { return !managed(kSummaryTitle); }, kSettle))
            << "the close button did not close the summary";
        EXPECT_EQ(storedPlace(summary.key), place) << "stored at the close";
        // Every other reopen holds the window manager, from 0.2 s up to 2 s.
        const bool held = reopen % 2 == 0;
        const auto hold = kShortestHold + (kLongestHold - kShortestHold) * (reopen / 2 - 1) /
                                              (kReopens / 2 - 1);
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Window", kSummaryTitle, [&] {
            if (held) {
                windowManager_->hold();
            }
        }));
        if (held) {
            std::this_thread::sleep_for(hold);
            windowManager_->release();
        }
        expectFramedAtItsPlace(summary, 1);
        // A wrong place is stored and kept: once is enough to tell.
        ASSERT_FALSE(HasFailure());
    }
    quitApplication();
    EXPECT_EQ(storedPlace(summary.key), place) << "stored at the quit";
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Window", kSummaryTitle));
    expectFramedAtItsPlace(summary, 2);
}

// The inspector holds the application's menus: a stored place that would
// leave any of their titles left of the screen is pulled in, and logged.
TEST_F(WindowsOpenWhereTheyWereLeftTest, AStoredPlaceLeftOfTheScreenOpensWithEveryMenuTitleOnIt) {
    for (const char* place : {"-100 100", "-300 100"}) {
        SCOPED_TRACE(place);
        storePlace(kInspectorPlaceKey, place);
        {
            vnl::test::ScopedEnv logged(log::kStderrCopyEnv, "1");
            ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
        }
        const Rect screen = stacking_->screen();
        for (const char* title : kMenuTitles) {
            ax::ElementPtr menu;
            ASSERT_TRUE(eventually(
                [&] {
                    menu = findNamed(windowTitled(kInspectorTitle), title);
                    return menu && menu->position() && menu->size();
                },
                kSettle))
                << "no " << title << " menu in the inspector's bar";
            const auto at = settledPosition(menu);
            ASSERT_TRUE(at);
            EXPECT_TRUE(at->x >= 0 && at->x + menu->size()->width <= screen.width)
                << "the " << title << " menu's title stands at x " << at->x;
        }
        EXPECT_NE(whatItWrote().find("the stored place \"" + std::string(place) +
                                     "\" of the window \"VNLInsPos\" is out of reach"),
                  std::string::npos)
            << whatItWrote();
        quitApplication();
    }
}

// Where the screen has room, the summary opens over none of the windows
// that stand beside the picture: the inspector and the unit's window.
TEST_F(WindowsOpenWhereTheyWereLeftTest, TheSummaryOpensClearOfTheWindowsThere) {
    TesselModelData model;
    model.setStandaloneKy(true);
    storeModel(model);
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    const auto ky = settledFrame([&] { return managed(kKyWindowTitle); });
    ASSERT_TRUE(ky) << stacking_->describe();
    const auto inspectorFrame = settledFrame([&] { return inspector(); });
    ASSERT_TRUE(inspectorFrame);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu("Window", kSummaryTitle));
    const auto summary = settledFrame([&] { return managed(kSummaryTitle); });
    ASSERT_TRUE(summary) << stacking_->describe();
    EXPECT_FALSE(overlap(*summary, *ky)) << stacking_->describe();
    EXPECT_FALSE(overlap(*summary, *inspectorFrame)) << stacking_->describe();
}

}  // namespace
}  // namespace vnl::app
