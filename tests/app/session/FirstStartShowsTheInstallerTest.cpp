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

#include "platform/prefs/FileDomain.h"
#include "tests/app/session/DesktopSession.h"
#include "tests/app/surface/kit/ScreenReference.h"

namespace vnl::app {
namespace {

using vnl::test::eventually;

constexpr char kNoticeTitle[] = "Settings Could Not Be Read";

class FirstStartShowsTheInstallerTest : public vnl::test::DesktopSession {
  protected:
    // The window is on screen and nothing of ours covers any of it.
    bool inFullView(const char* title) {
        return stacking_->hiddenShare(application_->pid(), title) == 0.0;
    }
    bool installerInFullView() { return inFullView(kInstallerTitle); }

    // Install, then Finish: the setup page grows the window, which stays in
    // full view; Setup Later closes it.
    void installAndLeaveTheSetupForLater() {
        const ax::ElementPtr install = buttonOf(kInstallerTitle, "Install");
        ASSERT_NE(install, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickCentre(install));
        const ax::ElementPtr finish = buttonOf(kInstallerTitle, "Finish");
        ASSERT_NE(finish, nullptr) << "the click on Install did not reach the installer";
        EXPECT_TRUE(installerInFullView()) << stacking_->describe();

        ASSERT_NO_FATAL_FAILURE(clickCentre(finish));
        const ax::ElementPtr later = buttonOf(kInstallerTitle, "Setup Later");
        ASSERT_NE(later, nullptr) << "no setup page after Finish";
        ASSERT_NE(buttonOf(kInstallerTitle, "Apply"), nullptr);
        EXPECT_TRUE(eventually([&] { return installerInFullView(); }, kSettle))
            << "the setup page is covered or off the screen:\n"
            << stacking_->describe();
        ASSERT_NO_FATAL_FAILURE(clickCentre(later));
        EXPECT_TRUE(eventually(
            [&] { return !stacking_->window(application_->pid(), kInstallerTitle); }, kSettle))
            << "Setup Later did not close the installer";
    }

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

    ASSERT_NO_FATAL_FAILURE(installAndLeaveTheSetupForLater());
}

// The smallest screen the application is made for: the setup page, the
// widest window, fits it whole.
class FirstStartOnASmallScreenTest : public FirstStartShowsTheInstallerTest {
  protected:
    FirstStartOnASmallScreenTest() { screen_ = "800x600"; }
};

TEST_F(FirstStartOnASmallScreenTest, TheSetupPageFitsTheScreen) {
    startApplication();
    ASSERT_TRUE(eventually(
        [&] { return stacking_->window(application_->pid(), kInstallerTitle).has_value(); },
        kStartLimit))
        << stacking_->describe();
    EXPECT_TRUE(eventually([&] { return installerInFullView(); }, kSettle))
        << stacking_->describe();
    ASSERT_NO_FATAL_FAILURE(installAndLeaveTheSetupForLater());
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

    const ax::ElementPtr ok = buttonOf(kNoticeTitle, "OK");
    ASSERT_NE(ok, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickCentre(ok));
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
