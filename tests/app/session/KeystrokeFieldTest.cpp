// The inspector's keystroke field with the real keyboard and pointer under a
// window manager: a click puts it to capturing, every key it then gets is
// the keystroke (Tab and Esc too), and the capture ends with Ctrl+K, with a
// click anywhere else in the inspector and with a click on another window;
// coming back to the inspector does not capture again.
//
// What the field captured is read from the preference file, where every
// edit is stored. A key that must not be captured is followed by a click on
// the "Latching" box: once the click is stored, the key before it has been
// handled, and the stored keystroke must still be the one before.

#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/model/KeystrokeText.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLControl.h"
#include "tests/app/session/DesktopSession.h"

namespace vnl::app {
namespace {

using vnl::test::eventually;

constexpr char kFieldTitle[] = "Keystroke";
constexpr char kLatchTitle[] = "Latching";
// The inspector's description of the action, a text that takes no focus.
constexpr char kDescriptionTitle[] = "Action";
// Well inside the main window's picture, away from its controls and corners.
constexpr double kIntoTheBody = 30;

class KeystrokeFieldTest : public vnl::test::DesktopSession {
  protected:
    // Started, with the installer it offers at a first start declined.
    void startAndDeclineTheInstaller() {
        startApplication();
        ASSERT_TRUE(pressUntil(
            [&] {
                const ax::ElementPtr installer = windowTitled(kInstallerTitle);
                return installer ? findTitled(installer, ax::Role::Button, "Cancel") : nullptr;
            },
            [&] {
                return windowTitled(kInspectorTitle) &&
                       !stacking_->window(application_->pid(), kInstallerTitle);
            }))
            << "the installer did not go:\n"
            << stacking_->describe();
        inspector_ = windowTitled(kInspectorTitle);
        ASSERT_NE(inspector_, nullptr);
        activateInspector();
        ASSERT_TRUE(eventually([&] { return (field_ = findNamed(inspector_, kFieldTitle)); },
                               kSettle))
            << "no keystroke field";
        latch_ = findTitled(inspector_, ax::Role::CheckBox, kLatchTitle);
        ASSERT_NE(latch_, nullptr);
    }

    // The managed window that takes the keys; none while there is none.
    std::optional<Managed> activeWindow() {
        const auto active = stacking_->activeWindow();
        for (const auto& window : stacking_->windows()) {
            if (active && window.id == *active) {
                return window;
            }
        }
        return std::nullopt;
    }

    // Brings the inspector to the front through the window manager, as a
    // click on its title bar does.
    void activateInspector() {
        ASSERT_TRUE(eventually(
            [&] {
                const auto active = activeWindow();
                if (active && active->pid == application_->pid() &&
                    active->title.rfind(kInspectorTitle, 0) == 0) {
                    return true;
                }
                inspector_->raise();
                return false;
            },
            kSettle))
            << "the inspector never came to the front:\n"
            << stacking_->describe();
    }

    // The first keystroke of M1's key sequence as the preference file
    // holds it ("" without one).
    static std::string storedKeystroke() {
        const auto model = storedModel();
        const VNLControl* control = model ? model->controlForKeyset(0, 0, 0, 0) : nullptr;
        const auto* action =
            control ? dynamic_cast<const VNLButtonKeySequenceAction*>(control->action()) : nullptr;
        if (!action || action->sequence().empty()) {
            return "";
        }
        return KeystrokeText::describe(action->sequence()[0]);
    }

    static std::optional<bool> storedLatch() {
        const auto model = storedModel();
        const VNLControl* control = model ? model->controlForKeyset(0, 0, 0, 0) : nullptr;
        return control ? std::optional(control->latched()) : std::nullopt;
    }

    // Types a key, with modifiers, as the keyboard does.
    static void type(std::uint32_t keysym, events::ModifierFlags modifiers = kNoModifiers) {
        x11::XTestEventSink keyboard;
        const std::uint16_t code = keyCodeOf(keysym);
        keyboard.keyDown(code, modifiers);
        keyboard.keyUp(code, modifiers);
        keyboard.sync();
    }

    // Types a key that the field captures; it is then stored.
    void typeCaptured(std::uint32_t keysym, const std::string& stored) {
        type(keysym);
        EXPECT_TRUE(eventually([&] { return storedKeystroke() == stored; }, kSettle))
            << "the field did not capture " << stored << "; stored is " << storedKeystroke();
    }

    // Clicks the field and types a key that it then captures. On a machine
    // loaded several times over the toolkit can still be settling which
    // window has the focus when the click comes, and the field loses the
    // focus the click gave it; a user clicks again, and so does this.
    void clickFieldAndType(std::uint32_t keysym, const std::string& stored) {
        using namespace std::chrono_literals;
        constexpr int kClicks = 4;
        for (int clicks = 0; clicks < kClicks; ++clicks) {
            click(field_);
            type(keysym);
            if (eventually([&] { return storedKeystroke() == stored; }, 5s)) {
                return;
            }
        }
        ADD_FAILURE() << kClicks << " clicks on the field did not start a capture of " << stored
                      << "; stored is " << storedKeystroke();
    }

    // Types a key that the field must not capture. A click on the latch box
    // follows it: once the click is stored, so is whatever the key did.
    void typeNotCaptured(std::uint32_t keysym, const char* when) {
        const std::string before = storedKeystroke();
        const bool latched = storedLatch().value_or(false);
        type(keysym);
        click(latch_);
        ASSERT_TRUE(eventually([&] { return storedLatch() == !latched; }, kSettle))
            << "the click on the latch box was not stored";
        EXPECT_EQ(storedKeystroke(), before) << "a key was captured " << when;
    }

    // A point of the main window's body that the inspector does not cover.
    std::optional<events::Point> mainWindowBody() {
        const ax::ElementPtr main = windowHolding("M1");
        const auto at = main ? main->position() : std::nullopt;
        const auto size = main ? main->size() : std::nullopt;
        const auto inspector = stacking_->window(application_->pid(), kInspectorTitle);
        if (!at || !size || !inspector) {
            return std::nullopt;
        }
        const double bottom = at->y + size->height - kIntoTheBody;
        for (const double x : {at->x + size->width - kIntoTheBody, at->x + size->width / 2,
                               at->x + kIntoTheBody}) {
            const auto& frame = inspector->frame;
            if (x < frame.x || x >= frame.x + frame.width || bottom < frame.y ||
                bottom >= frame.y + frame.height) {
                return events::Point{x, bottom};
            }
        }
        return std::nullopt;
    }

    ax::ElementPtr inspector_;
    ax::ElementPtr field_;
    ax::ElementPtr latch_;
};

TEST_F(KeystrokeFieldTest, CtrlKAndClicksElsewhereEndTheCaptureEveryOtherKeyIsCaptured) {
    ASSERT_NO_FATAL_FAILURE(startAndDeclineTheInstaller());
    ASSERT_EQ(storedKeystroke(), "");

    clickFieldAndType(XK_Tab, "Tab");
    typeCaptured(XK_Escape, "Esc");
    type(XK_k, events::kCommandFlag);
    typeNotCaptured(XK_b, "after Ctrl+K");
    EXPECT_EQ(storedKeystroke(), "Esc") << "Ctrl+K was stored";

    // A click on a text of the inspector, which takes no focus itself.
    clickFieldAndType(XK_c, "C");
    const ax::ElementPtr text = findNamed(inspector_, kDescriptionTitle);
    ASSERT_NE(text, nullptr);
    click(text);
    typeNotCaptured(XK_d, "after a click elsewhere in the inspector");

    // A click on the main window, then back to the inspector.
    clickFieldAndType(XK_e, "E");
    const auto body = mainWindowBody();
    ASSERT_TRUE(body) << "no place of the main window in view:\n" << stacking_->describe();
    clickAt(*body);
    ASSERT_TRUE(eventually(
        [&] {
            const auto active = activeWindow();
            return active && active->title.rfind(kInspectorTitle, 0) != 0;
        },
        kSettle))
        << "the click did not bring the main window to the front:\n"
        << stacking_->describe();
    activateInspector();
    typeNotCaptured(XK_f, "once the inspector came back");
}

}  // namespace
}  // namespace vnl::app
