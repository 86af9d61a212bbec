// The New Keyset chooser with the real keyboard: typing a filter chooses
// the first application that matches, so Return takes it; a filter that
// matches nothing says so, and Return then leaves the chooser open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/shell/ApplicationChooser.h"
#include "platform/events/VirtualKeyTable.h"
#include "platform/x11/XTestEventSink.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::shell {
namespace {

// No modifier keys are held with any press.
constexpr events::ModifierFlags kNoModifiers = 0;
constexpr std::uint16_t kReturn = 0x24;
constexpr std::uint16_t kBackspace = 0x33;
// Every wait in these tests allows this many milliseconds.
constexpr int kSettleMs = 10000;

// Compares the character's code with each entry's keysym in the virtual key table and returns the
// first match's key code. A character with no entry records a failure and returns key code 0.
std::uint16_t keyCodeOf(char c) {
    for (const auto& entry : events::VirtualKeyTable::entries()) {
        if (entry.keysym == static_cast<std::uint32_t>(c)) {
            return entry.keyCode;
        }
    }
    ADD_FAILURE() << "no key for " << c;
    return 0;
}

// Presses and releases the key, then syncs, so the server has taken both events before the test
// starts waiting for their effect.
void press(x11::XTestEventSink& keyboard, std::uint16_t code) {
    keyboard.keyDown(code, kNoModifiers);
    keyboard.keyUp(code, kNoModifiers);
    keyboard.sync();
}

void type(x11::XTestEventSink& keyboard, const std::string& text) {
    for (const char c : text) {
        press(keyboard, keyCodeOf(c));
    }
}

// A minimal entry whose Exec is the id. chosenId() later reads this id back.
workspace::DesktopEntry entry(const std::string& id, const std::string& name) {
    const auto parsed = workspace::DesktopEntry::parse(
        "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + id + "\n", id);
    EXPECT_TRUE(parsed.has_value());
    return *parsed;
}

// One X server and one application for the cases; a chooser each.
class ApplicationChooserOnXTest : public ::testing::Test {
  protected:
    // The server and the application are made once for the whole suite. If Xvfb is missing, the
    // display is empty or the temporary folder cannot be made, application_ stays null and SetUp
    // skips each test.
    static void SetUpTestSuite() {
        if (!test::XvfbServer::available()) {
            return;
        }
        server_ = std::make_unique<test::XvfbServer>();
        // mkdtemp fills in the trailing XXXXXX in place, inside home_'s own buffer.
        home_ = (std::filesystem::temp_directory_path() / "vnl-chooser-x-XXXXXX").string();
        if (server_->display().empty() || mkdtemp(home_.data()) == nullptr) {
            return;
        }
        // All three XDG folders point to the one temporary folder, which is removed after the
        // suite.
        for (const char* folder : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
            setenv(folder, home_.c_str(), 1);
        }
        setenv("DISPLAY", server_->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // No session bus may be autolaunched on the private display.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // The environment is set before QApplication is built, since Qt picks its platform and
        // display at construction. argc and argv are static because QApplication needs them valid
        // for its whole life.
        static int argc = 1;
        static char name[] = "chooser-x-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }

    static void TearDownTestSuite() {
        // The application goes before the server, so Qt leaves the display while it still exists.
        application_.reset();
        server_.reset();
        if (!home_.empty()) {
            std::filesystem::remove_all(home_);
        }
    }

    void SetUp() override {
        if (!application_) {
            GTEST_SKIP() << "needs Xvfb";
        }
        // Of these three, "sou" matches both Sound and Sound Pro, and "sound" comes first.
        chooser_ = std::make_unique<ApplicationChooser>(
            nullptr, std::vector{entry("editor", "Editor"), entry("sound", "Sound"),
                                 entry("soundpro", "Sound Pro")});
        chooser_->show();
        // No window manager: the window takes the keyboard itself.
        chooser_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser_.get(), kSettleMs));
        // The keyboard is opened only after the window is active, so the typed keys reach the
        // chooser.
        keyboard_ = std::make_unique<x11::XTestEventSink>(server_->display());
    }

    QPushButton* ok() const {
        return chooser_->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }
    // Takes the first QLabel among the chooser's children as the no-match message.
    QLabel* noMatch() const { return chooser_->findChild<QLabel*>(); }

    std::string chosenId() const {
        const auto chosen = chooser_->chosen();
        return chosen ? chosen->id() : std::string();
    }

    static inline std::unique_ptr<test::XvfbServer> server_;
    static inline std::string home_;
    static inline std::unique_ptr<QApplication> application_;
    std::unique_ptr<ApplicationChooser> chooser_;
    std::unique_ptr<x11::XTestEventSink> keyboard_;
};

TEST_F(ApplicationChooserOnXTest, ReturnAfterAFilterTakesTheFirstMatch) {
    // Typing "sou" chooses the first match, which enables OK, and Return then accepts the chooser
    // with "sound".
    EXPECT_FALSE(ok()->isEnabled()) << "nothing is chosen before the user acts";
    type(*keyboard_, "sou");
    QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), kSettleMs);
    press(*keyboard_, kReturn);
    QTRY_VERIFY_WITH_TIMEOUT(!chooser_->isVisible(), kSettleMs);
    EXPECT_EQ(chooser_->result(), QDialog::Accepted);
    EXPECT_EQ(chosenId(), "sound");
}

// "sox" matches nothing: the label repeats the filter and OK stays disabled. There is no state
// change to wait for after Return, so a fixed wait precedes the check.
TEST_F(ApplicationChooserOnXTest, WithNoMatchReturnLeavesTheChooserOpenAndItSaysWhy) {
    type(*keyboard_, "sox");
    QTRY_VERIFY_WITH_TIMEOUT(noMatch()->isVisible(), kSettleMs);
    EXPECT_TRUE(noMatch()->text().contains("sox"));
    EXPECT_FALSE(ok()->isEnabled());
    press(*keyboard_, kReturn);
    QTest::qWait(300);
    EXPECT_TRUE(chooser_->isVisible()) << "Return closed the chooser without a keyset";

    // Back to a match: the chooser takes it again.
    press(*keyboard_, kBackspace);
    QTRY_VERIFY_WITH_TIMEOUT(ok()->isEnabled(), kSettleMs);
    EXPECT_FALSE(noMatch()->isVisible());
    press(*keyboard_, kReturn);
    QTRY_VERIFY_WITH_TIMEOUT(!chooser_->isVisible(), kSettleMs);
    EXPECT_EQ(chosenId(), "sound");
}

}  // namespace
}  // namespace vnl::shell
