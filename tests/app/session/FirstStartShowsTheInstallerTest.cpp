// The first start on a desktop with a window manager: nothing installed, so
// TesselQV shows its installer beside its main window and inspector. The
// installer, and the setup page after it, stand in full view, above the
// inspector, and take the user's clicks. The screen at the first start is
// kept as a reference picture. A notice of a damaged settings file comes
// before the installer, alone and in full view.

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/events/XTestEventSink.h"
#include "platform/prefs/FileDomain.h"
#include "tests/app/session/ApplicationSession.h"
#include "tests/app/surface/kit/ScreenReference.h"
#include "tests/fixtures/desktop/OpenboxServer.h"
#include "tests/fixtures/desktop/WindowStacking.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::app {
namespace {

using vnl::test::eventually;

constexpr char kInstallerTitle[] = "Tessel Ethernet Installer";
constexpr char kNoticeTitle[] = "Settings Could Not Be Read";
constexpr events::ModifierFlags kNoModifiers = 0;

class FirstStartShowsTheInstallerTest : public vnl::test::ApplicationSession {
  protected:
    void SetUp() override {
        if (!vnl::test::OpenboxServer::available()) {
            GTEST_SKIP() << "needs openbox";
        }
        ApplicationSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        windowManager_ = std::make_unique<vnl::test::OpenboxServer>(xvfb_->display());
        ASSERT_TRUE(windowManager_->ready()) << "openbox did not come up";
        stacking_ = std::make_unique<vnl::test::WindowStacking>(xvfb_->display());
        ASSERT_TRUE(stacking_->ok());
    }

    void TearDown() override {
        quitApplication();
        stacking_.reset();
        windowManager_.reset();
        ApplicationSession::TearDown();
    }

    // The window is on screen and nothing of ours covers any of it.
    bool inFullView(const char* title) {
        return stacking_->hiddenShare(application_->pid(), title) == 0.0;
    }
    bool installerInFullView() { return inFullView(kInstallerTitle); }

    // The screen once it stays the same for a moment (windows drawn, the
    // window manager done).
    QImage settledScreen() {
        using namespace std::chrono_literals;
        QImage before;
        QImage now;
        eventually(
            [&] {
                before = now;
                std::this_thread::sleep_for(500ms);
                const auto grabbed = stacking_->grabScreen();
                now = QImage(reinterpret_cast<const uchar*>(grabbed.pixels.data()), grabbed.width,
                             grabbed.height, QImage::Format_ARGB32)
                          .copy();
                return !before.isNull() && before == now;
            },
            kSettle);
        return now;
    }

    // The installer's button of that title, once it has one.
    ax::ElementPtr installerButton(const std::string& title) {
        ax::ElementPtr button;
        eventually(
            [&] {
                const ax::ElementPtr installer = windowTitled(kInstallerTitle);
                button = installer ? findTitled(installer, ax::Role::Button, title) : nullptr;
                return button && button->position() && button->size();
            },
            kSettle);
        return button;
    }

    // A click where the user clicks: the pointer on screen, not an
    // accessibility action, so a window above the button would take it.
    static void click(const ax::ElementPtr& element) {
        const auto at = element->position();
        const auto size = element->size();
        ASSERT_TRUE(at && size);
        const events::Point centre{at->x + size->width / 2, at->y + size->height / 2};
        events::XTestEventSink mouse;
        mouse.mouseMove(centre, kNoModifiers);
        mouse.mouseDown(centre, kNoModifiers);
        mouse.mouseUp(centre, kNoModifiers);
        mouse.sync();
    }

    // The installer, agent and launcher the installation starts.
    test_support::DetachedChildren detached_;
    std::unique_ptr<vnl::test::OpenboxServer> windowManager_;
    std::unique_ptr<vnl::test::WindowStacking> stacking_;
};

TEST_F(FirstStartShowsTheInstallerTest, TheInstallerAndItsSetupPageAreInFullViewAndTakeClicks) {
    startApplication();
    ASSERT_TRUE(eventually(
        [&] {
            return stacking_->window(application_->pid(), kInspectorTitle) &&
                   stacking_->window(application_->pid(), kInstallerTitle);
        },
        kStartLimit))
        << "the inspector and the installer never both showed:\n"
        << stacking_->describe();
    EXPECT_TRUE(eventually([&] { return installerInFullView(); }, kSettle))
        << "the installer is covered:\n"
        << stacking_->describe();
    const std::string difference = surface::test::differenceFromReference(
        settledScreen(), "first-start-installer", surface::test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;

    const ax::ElementPtr install = installerButton("Install");
    ASSERT_NE(install, nullptr);
    click(install);
    const ax::ElementPtr finish = installerButton("Finish");
    ASSERT_NE(finish, nullptr) << "the click on Install did not reach the installer";
    EXPECT_TRUE(installerInFullView()) << stacking_->describe();

    // The setup page grows the window; it stays in view.
    click(finish);
    const ax::ElementPtr later = installerButton("Setup Later");
    ASSERT_NE(later, nullptr) << "no setup page after Finish";
    ASSERT_NE(installerButton("Apply"), nullptr);
    EXPECT_TRUE(eventually([&] { return installerInFullView(); }, kSettle))
        << "the setup page is covered:\n"
        << stacking_->describe();
    click(later);
    EXPECT_TRUE(eventually(
        [&] { return !stacking_->window(application_->pid(), kInstallerTitle); }, kSettle))
        << "Setup Later did not close the installer";
}

// Dialogs at start come one at a time: the notice first, alone, then the
// installer once the notice is closed.
TEST_F(FirstStartShowsTheInstallerTest, ANoticeOfADamagedSettingsFileComesFirstThenTheInstaller) {
    const std::filesystem::path settings =
        std::filesystem::path(prefs::FileDomain::configDirectory()) /
        (std::string(kPreferencesDomain) + ".plist");
    std::filesystem::create_directories(settings.parent_path());
    std::ofstream(settings, std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>VNLModelData</key>\n<dict>\n<key>VNLKeys";
    startApplication();
    ASSERT_TRUE(eventually(
        [&] {
            return stacking_->window(application_->pid(), kInspectorTitle) &&
                   stacking_->window(application_->pid(), kNoticeTitle);
        },
        kStartLimit))
        << "the notice and the inspector never both showed:\n"
        << stacking_->describe();
    EXPECT_TRUE(eventually([&] { return inFullView(kNoticeTitle); }, kSettle))
        << "the notice is covered:\n"
        << stacking_->describe();
    // The installer is due at this start too; it waits for the notice.
    using namespace std::chrono_literals;
    EXPECT_FALSE(eventually(
        [&] { return stacking_->window(application_->pid(), kInstallerTitle).has_value(); },
        3s))
        << "the installer came while the notice was open:\n"
        << stacking_->describe();

    ax::ElementPtr ok;
    ASSERT_TRUE(eventually(
        [&] {
            const ax::ElementPtr notice = windowTitled(kNoticeTitle);
            ok = notice ? findTitled(notice, ax::Role::Button, "OK") : nullptr;
            return ok && ok->position() && ok->size();
        },
        kSettle));
    click(ok);
    EXPECT_TRUE(eventually(
        [&] {
            return !stacking_->window(application_->pid(), kNoticeTitle) &&
                   stacking_->window(application_->pid(), kInstallerTitle);
        },
        kSettle))
        << "the installer did not follow the notice:\n"
        << stacking_->describe();
    EXPECT_TRUE(eventually([&] { return installerInFullView(); }, kSettle))
        << "the installer is covered:\n"
        << stacking_->describe();
}

}  // namespace
}  // namespace vnl::app
