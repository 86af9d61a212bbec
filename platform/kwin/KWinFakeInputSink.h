#pragma once
// The events layer on KDE Plasma's Wayland session, through KWin's fake input
// (org_kde_kwin_fake_input).
//
// Events sent through XTest reach only XWayland's windows; fake input goes
// into KWin's own input handling, so keys and clicks reach whichever window
// is in front, native or X.
//
// Keys: fake input takes evdev key codes, which KWin reads with its own
// keymap. The sink reads that keymap (wl_keyboard's keymap event, again at
// every change) and the state of Caps Lock and Num Lock (KWin's keystate,
// where KWin grants it), and sends each stored key as the key that types its
// keysym there, with the keys that reach its level around its press
// (KeymapKeycodes): "/" goes out as Shift+7 on a German layout. A key no
// level of the keymap holds is said once and dropped. Modifier keys go down
// and up as ModifierHold decides, as on X; destroying the sink releases
// everything it holds. Unlike on X, a held key may autorepeat: on Wayland the
// client in front repeats keys itself.
//
// KWin of Plasma 5 keeps the keys of a fake input client that ended without
// releasing them (killed while a modifier control was held) down for the
// whole session, and lets another client release them: a new sink releases
// every key and the left button first.
//
// Points are KWin's global coordinates (the layout of its outputs, origin at
// the top left), where absolute moves land. Scroll amounts become wheel
// clicks at WheelAccumulator's pixels per click. KWin cannot be asked where
// the pointer is.
//
// An events peer (events::EventPeer, WaylandEventFlow): requests are written
// without waiting for KWin and only while the socket takes them, and KWin's
// keymap is read on the loop as it comes. What waits while KWin reads
// nothing, and a new connection once KWin is gone, are the holder's
// (ReconnectingEventSink).

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/events/EventPeer.h"
#include "platform/events/ModifierHold.h"
#include "platform/events/WheelAccumulator.h"
#include "platform/kwin/KeymapKeycodes.h"
#include "platform/runloop/FdWatcher.h"
#include "platform/wayland/WaylandEventFlow.h"

struct org_kde_kwin_fake_input;
struct org_kde_kwin_keystate;
struct wl_seat;
struct wl_keyboard;

namespace vnl::wayland {
class WaylandConnection;
}

namespace vnl::kwin {

class KWinFakeInputSink : public events::EventPeer {
  public:
    // Fake input takes keys from this version on.
    static constexpr std::uint32_t kKeyboardVersion = 4;
    // The lock state as this version tells it.
    static constexpr std::uint32_t kKeyStateVersion = 1;

    // socket: the session's compositor, as WaylandConnection takes it.
    // Nothing, and the reason in plain words (what will not work, why, how to
    // set it up), when this session's compositor is not KWin, KWin has not
    // granted this program fake input, or KWin does not answer in time. The
    // connection is read on the loop.
    static std::unique_ptr<KWinFakeInputSink> open(const std::string& socket,
                                                   runloop::FdWatcher& loop, std::string& whyNot);
    ~KWinFakeInputSink() override;
    KWinFakeInputSink(const KWinFakeInputSink&) = delete;
    KWinFakeInputSink& operator=(const KWinFakeInputSink&) = delete;

    void keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void keyUp(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void mouseMove(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDown(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDrag(events::Point point, events::ModifierFlags modifiers) override;
    void mouseUp(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDownHere(events::ModifierFlags modifiers) override;
    void mouseUpHere(events::ModifierFlags modifiers) override;
    void mouseMoveBy(double dx, double dy, events::ModifierFlags modifiers) override;
    void scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) override;
    std::optional<events::Point> pointerPosition() override { return std::nullopt; }
    bool delivers() const override;

    State state() override { return flow_->state(); }
    bool lost() const override { return flow_->lost(); }
    std::string whyLost() const override { return flow_->whyLost(); }
    void setStateHandler(std::function<void()> handler) override {
        flow_->setHandler(std::move(handler));
    }

  private:
    enum class ButtonChange { Stay, Press, Release };

    explicit KWinFakeInputSink(std::unique_ptr<wayland::WaylandConnection> connection);
    bool bindAndWaitForKeymap(std::string& whyNot);
    void followLocks();
    void takeKeymap(int fd, std::uint32_t size);
    void releaseWhatOthersLeft();

    void send();
    void pressKey(std::uint16_t keyCode, std::uint32_t keysym, events::ModifierFlags modifiers);
    // Without a point the pointer stays where it is.
    void sendMouse(std::optional<events::Point> point, events::ModifierFlags modifiers,
                   ButtonChange button);
    void sendWheel(int clicks, std::uint32_t axis);
    void fakeKey(std::uint32_t evdevCode, bool down);
    void sendKey(std::uint32_t evdevCode, bool down);
    void reportMissingKey(std::uint16_t keyCode, const char* reason);
    void releaseEverything();

    static void onKeymap(void* data, wl_keyboard* keyboard, std::uint32_t format, int fd,
                         std::uint32_t size);
    static void onLockState(void* data, org_kde_kwin_keystate* keystate, std::uint32_t key,
                            std::uint32_t state);

    std::unique_ptr<wayland::WaylandConnection> connection_;
    std::unique_ptr<wayland::WaylandEventFlow> flow_;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    org_kde_kwin_keystate* keystate_ = nullptr;
    std::optional<KeymapKeycodes> keymap_;
    // Nothing while KWin tells no lock state.
    std::optional<KeymapKeycodes::Locks> locks_;
    // The key going down now, with the keys that go around its press.
    const KeymapKeycodes::Stroke* pressing_ = nullptr;
    events::ModifierHold hold_;
    bool buttonHeld_ = false;
    events::WheelAccumulator verticalWheel_;
    events::WheelAccumulator horizontalWheel_;
    std::set<std::uint16_t> reportedKeyCodes_;
};

}  // namespace vnl::kwin
