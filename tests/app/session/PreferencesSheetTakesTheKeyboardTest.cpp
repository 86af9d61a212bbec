// The Preferences sheet chosen from the inspector's menu bar with the real
// pointer, under a window manager: it takes the keyboard as it opens, so the
// digits typed at once replace the address's first part, Tab goes on to the
// next, Return confirms it and Escape ends it. What was confirmed is read
// from the preference file, where the model is stored.

#include <X11/keysym.h>

#include <memory>
#include <string>

#include "app/model/TesselModelData.h"
#include "tests/app/session/DesktopSession.h"

namespace vnl::app {
namespace preferences_sheet_takes_the_keyboard_test {
namespace {

using vnl::test::eventually;

constexpr char kPreferencesTitle[] = "Preferences";
constexpr char kPreferencesItem[] = "Preferences\u2026";

class PreferencesSheetTakesTheKeyboardTest : public vnl::test::DesktopSession {
  protected:
    static void pressKey(std::uint32_t keysym) {
        x11::XTestEventSink keyboard;
        const std::uint16_t code = keyCodeOf(keysym);
        keyboard.keyDown(code, kNoModifiers);
        keyboard.keyUp(code, kNoModifiers);
        keyboard.sync();
    }

    void openTheSheet() {
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu("TesselQV", kPreferencesItem));
        ASSERT_TRUE(eventually([&] { return managed(kPreferencesTitle).has_value(); }, kSettle))
            << "the sheet did not open:\n"
            << stacking_->describe();
    }

    static std::string storedAddress() {
        const auto model = storedModel();
        return model && model->ipAddress() ? *model->ipAddress() : std::string("nothing");
    }
};

TEST_F(PreferencesSheetTakesTheKeyboardTest, TypedDigitsTabReturnAndEscapeWorkAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startAndDismissTheInstaller());
    ASSERT_NO_FATAL_FAILURE(openTheSheet());
    // A loopback address, should anything ever dial it.
    type("127");
    pressKey(XK_Tab);
    type("5");
    pressReturn();
    EXPECT_TRUE(eventually([&] { return !managed(kPreferencesTitle); }, kSettle))
        << "Return did not confirm the sheet";
    EXPECT_TRUE(eventually([&] { return storedAddress() == "127.5.0.1"; }, kSettle))
        << "stored: " << storedAddress();

    ASSERT_NO_FATAL_FAILURE(openTheSheet());
    pressKey(XK_Escape);
    EXPECT_TRUE(eventually([&] { return !managed(kPreferencesTitle); }, kSettle))
        << "Escape did not end the sheet";
}

}  // namespace
}  // namespace preferences_sheet_takes_the_keyboard_test
}  // namespace vnl::app
