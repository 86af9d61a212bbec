#pragma once
// The events layer on a wlroots compositor (sway and its kin): keys through
// the virtual keyboard protocol, the pointer through the wlroots virtual
// pointer protocol.
//
// The compositor is handed VirtualKeymap's keymap, so stored key codes type
// the keys they type on X11. Modifier keys go down and up as ModifierHold
// decides, as on X11. After every key the compositor is told the modifier
// state the keymap computes. Destroying the sink releases every key, modifier
// and the button it holds.
//
// Points are coordinates of the output layout: the sink follows the outputs
// as they come and go, with their logical places and sizes (OutputLayout),
// and moves the pointer absolutely over their bounding box. Scroll amounts
// become wheel clicks at WheelAccumulator's pixels per click, sent as
// discrete axis steps. Wayland tells no client where the pointer is, so
// pointerPosition() knows nothing.
//
// An events peer (events::EventPeer, WaylandEventFlow): requests are written
// without waiting and only while the socket takes them; the compositor's few
// events (outputs) are read on the loop as they come. A move to a point
// right after an output came is the one exception: it waits at most
// kOutputWait for that output's place. What waits while the compositor reads
// nothing, and a new connection once it is gone, are the holder's
// (ReconnectingEventSink).

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/events/EventPeer.h"
#include "platform/events/ModifierHold.h"
#include "platform/events/WheelAccumulator.h"
#include "platform/runloop/FdWatcher.h"
#include "platform/wayland/VirtualKeymap.h"
#include "platform/wayland/WaylandEventFlow.h"

struct wl_seat;
struct zwp_virtual_keyboard_v1;
struct zwlr_virtual_pointer_v1;

namespace vnl::wayland {

class OutputLayout;
class WaylandConnection;

class WlrootsEventSink : public events::EventPeer {
  public:
    // How long a move to a point waits for the place of an output that has
    // just come.
    static constexpr std::chrono::milliseconds kOutputWait{250};

    // Nothing, with the reason, when the compositor at the socket offers no
    // virtual keyboard. Without the virtual pointer, mouse events are
    // dropped (said once). The connection is read on the loop.
    static std::unique_ptr<WlrootsEventSink> open(const std::string& socket,
                                                  runloop::FdWatcher& loop, std::string& whyNot);
    ~WlrootsEventSink() override;
    WlrootsEventSink(const WlrootsEventSink&) = delete;
    WlrootsEventSink& operator=(const WlrootsEventSink&) = delete;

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

    WlrootsEventSink() = default;
    void sendKey(std::uint16_t keyCode, events::ModifierFlags modifiers, bool down);
    bool pointerReady();
    // Without a point the pointer stays where it is.
    void sendMouse(std::optional<events::Point> point, events::ModifierFlags modifiers,
                   ButtonChange button);
    void moveTo(events::Point point);
    void changeButton(ButtonChange button);
    void sendWheel(int clicks, std::uint32_t axis);
    void fakeKey(std::uint32_t code, bool down);
    void fakeButton(bool down);
    void reportDropped(std::uint16_t keyCode, const char* reason);
    void releaseEverything();

    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<WaylandEventFlow> flow_;
    std::unique_ptr<VirtualKeymap> keymap_;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    std::unique_ptr<OutputLayout> outputs_;
    events::ModifierHold hold_{
        [this](std::uint32_t keysym) { return std::optional(keymap_->evdevCodeFor(keysym)); },
        [this](std::uint32_t code, bool down) { fakeKey(code, down); }};
    VirtualKeymap::Modifiers lastModifiers_;
    bool buttonHeld_ = false;
    bool noPointerSaid_ = false;
    events::WheelAccumulator verticalWheel_;
    events::WheelAccumulator horizontalWheel_;
    std::set<std::uint16_t> reportedKeyCodes_;
};

}  // namespace vnl::wayland
