#pragma once
// The application on a desktop with a window manager (openbox), as a user
// meets it: its windows as the manager frames and stacks them, and the real
// pointer and keyboard (XTest) to work them. Nothing is installed in the
// private session, so every start shows the installer; a test that is not
// about it answers it with Cancel.
//
// A helper that checks what it does stops at its first failure; call it
// under ASSERT_NO_FATAL_FAILURE, so the test stops there too and one fault
// is reported once.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/events/VirtualKeyTable.h"
#include "platform/x11/XTestEventSink.h"
#include "tests/app/session/EditSession.h"
#include "tests/fixtures/desktop/OpenboxServer.h"
#include "tests/fixtures/desktop/WindowStacking.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::test {

class DesktopSession : public EditSession {
  protected:
    using Managed = WindowStacking::Managed;
    using Rect = WindowStacking::Rect;

    static constexpr char kMainWindowTitle[] = "Tessel";
    static constexpr char kInstallerTitle[] = "Tessel Ethernet Installer";
    static constexpr events::ModifierFlags kNoModifiers = 0;

    void SetUp() override {
        if (!OpenboxServer::available()) {
            GTEST_SKIP() << "needs openbox";
        }
        EditSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        windowManager_ = std::make_unique<OpenboxServer>(xvfb_->display());
        ASSERT_TRUE(windowManager_->ready()) << "openbox did not come up";
        stacking_ = std::make_unique<WindowStacking>(xvfb_->display());
        ASSERT_TRUE(stacking_->ok());
    }

    void TearDown() override {
        quitApplication();
        stacking_.reset();
        windowManager_.reset();
        EditSession::TearDown();
    }

    // The application's window of exactly that title, as the window manager
    // frames it.
    std::optional<Managed> managed(const std::string& title) {
        for (const Managed& window : stacking_->windows()) {
            if (window.pid == application_->pid() && window.title == title) {
                return window;
            }
        }
        return std::nullopt;
    }
    std::optional<Managed> inspector() {
        return stacking_->window(application_->pid(), kInspectorTitle);
    }

    // Starts the application as the user does and answers its installer
    // with Cancel; the main window and the inspector are then up.
    void startAndDismissTheInstaller() {
        ASSERT_NO_FATAL_FAILURE(startApplication());
        ASSERT_NO_FATAL_FAILURE(dismissTheInstaller());
    }

    // Answers the installer of a start with Cancel, once the main window,
    // the inspector and the installer are up.
    void dismissTheInstaller() {
        ASSERT_TRUE(eventually(
            [&] {
                return inspector() && managed(kMainWindowTitle) && managed(kInstallerTitle);
            },
            kStartLimit))
            << "the main window, the inspector and the installer never all showed:\n"
            << stacking_->describe();
        const ax::ElementPtr cancel = buttonOf(kInstallerTitle, "Cancel");
        ASSERT_NE(cancel, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickCentre(cancel));
        ASSERT_TRUE(eventually([&] { return !managed(kInstallerTitle); }, kSettle))
            << "Cancel did not close the installer";
    }

    // The frame once it has stayed the same for a moment.
    template <typename Find>
    std::optional<Rect> settledFrame(Find find) {
        using namespace std::chrono_literals;
        std::optional<Rect> before;
        std::optional<Rect> now;
        const bool settled = eventually(
            [&] {
                before = now;
                std::this_thread::sleep_for(300ms);
                const auto window = find();
                now = window ? std::optional(window->frame) : std::nullopt;
                return now && before && now->x == before->x && now->y == before->y;
            },
            kSettle);
        return settled ? now : std::nullopt;
    }

    // Opens a menu of the inspector's bar with the pointer, and once the
    // command shows in it, does `beforeTheClick` and picks the command.
    void chooseFromMenu(const std::string& menu, const std::string& command,
                        const std::function<void()>& beforeTheClick = {}) {
        ax::ElementPtr title;
        ASSERT_TRUE(eventually(
            [&] {
                title = findNamed(windowTitled(kInspectorTitle), menu);
                return title && title->position() && title->size();
            },
            kSettle))
            << "no " << menu << " menu in the inspector's bar";
        ASSERT_NO_FATAL_FAILURE(clickCentre(title));
        ax::ElementPtr item;
        ASSERT_TRUE(eventually(
            [&] {
                item = findNamed(windowTitled(kInspectorTitle), command);
                const auto size = item ? item->size() : std::nullopt;
                return size && size->width > 0 && size->height > 0;
            },
            kSettle))
            << "the " << menu << " menu did not open";
        if (beforeTheClick) {
            beforeTheClick();
        }
        ASSERT_NO_FATAL_FAILURE(clickCentre(item));
    }

    // The button of that title in the window whose title begins so, once it
    // is on screen.
    ax::ElementPtr buttonOf(const std::string& window, const std::string& title) {
        ax::ElementPtr button;
        eventually(
            [&] {
                const ax::ElementPtr shown = windowTitled(window);
                button = shown ? findTitled(shown, ax::Role::Button, title) : nullptr;
                return button && button->position() && button->size();
            },
            kSettle);
        return button;
    }

    // A click in the middle of what the element shows, with the pointer.
    static void clickCentre(const ax::ElementPtr& element) {
        const auto at = settledPosition(element);
        const auto size = element->size();
        ASSERT_TRUE(at && size);
        clickAt({at->x + size->width / 2, at->y + size->height / 2});
    }
    static void clickAt(events::Point point) {
        x11::XTestEventSink mouse;
        mouse.mouseMove(point, kNoModifiers);
        mouse.mouseDown(point, kNoModifiers);
        mouse.mouseUp(point, kNoModifiers);
        mouse.sync();
    }

    // Drags a window by its title bar so that its frame moves by (byX,
    // byY), in steps, as a hand does.
    static void dragTitleBar(const Rect& frame, int byX, int byY) {
        using namespace std::chrono_literals;
        constexpr int kSteps = 10;
        constexpr double kIntoTheTitle = 60;
        constexpr double kTitleMiddle = 8;
        const events::Point from{frame.x + kIntoTheTitle, frame.y + kTitleMiddle};
        x11::XTestEventSink mouse;
        mouse.mouseMove(from, kNoModifiers);
        mouse.mouseDown(from, kNoModifiers);
        mouse.sync();
        for (int step = 1; step <= kSteps; ++step) {
            std::this_thread::sleep_for(30ms);
            mouse.mouseDrag({from.x + byX * step / kSteps, from.y + byY * step / kSteps},
                            kNoModifiers);
            mouse.sync();
        }
        std::this_thread::sleep_for(100ms);
        mouse.mouseUp({from.x + byX, from.y + byY}, kNoModifiers);
        mouse.sync();
    }

    // The key that types the keysym on the test keyboard.
    static std::uint16_t keyCodeOf(std::uint32_t keysym) {
        for (const auto& entry : events::VirtualKeyTable::entries()) {
            if (entry.keysym == keysym) {
                return entry.keyCode;
            }
        }
        ADD_FAILURE() << "no key code for keysym " << keysym;
        return 0;
    }

    // Types lower-case letters and digits with the keyboard.
    static void type(const std::string& text) {
        x11::XTestEventSink keyboard;
        for (const char c : text) {
            const std::uint16_t code = keyCodeOf(static_cast<std::uint32_t>(c));
            keyboard.keyDown(code, kNoModifiers);
            keyboard.keyUp(code, kNoModifiers);
        }
        keyboard.sync();
    }
    static void pressReturn() {
        constexpr std::uint16_t kReturn = 0x24;
        x11::XTestEventSink keyboard;
        keyboard.keyDown(kReturn, kNoModifiers);
        keyboard.keyUp(kReturn, kNoModifiers);
        keyboard.sync();
    }

    // The installer, agent and launcher a start may leave.
    test_support::DetachedChildren detached_;
    std::unique_ptr<OpenboxServer> windowManager_;
    std::unique_ptr<WindowStacking> stacking_;
};

}  // namespace vnl::test
