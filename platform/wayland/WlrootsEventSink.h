#pragma once
// The events layer on a wlroots compositor (sway and its kin): keys through
// the virtual keyboard protocol, the pointer through the wlroots virtual
// pointer protocol.
//
// The compositor is handed VirtualKeymap's keymap, so stored key codes type
// the keys they type on X11. Modifier flags are held exactly as the XTest
// sink holds them: a key-down presses the modifier keys its flags name and
// that are not down yet and keeps them down until that key's key-up; a
// modifier shared by held keys goes up with the last of them; every other
// event presses its missing modifiers only around itself. After every key
// the compositor is told the modifier state the keymap computes. Destroying
// the sink releases every key, modifier and the button it holds.
//
// Points are coordinates of the output layout: the sink follows the outputs'
// positions and logical sizes and moves the pointer absolutely over their
// bounding box. Scroll amounts become wheel clicks at WheelAccumulator's
// pixels per click, sent as discrete axis steps. Wayland tells no client
// where the pointer is, so pointerPosition() knows nothing.
//
// Requests are written without waiting; the compositor's few events (outputs)
// are read, never waited for, at each call. A compositor that fails the
// connection is said once; events are dropped from then on.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/events/EventSink.h"
#include "platform/events/WheelAccumulator.h"
#include "platform/wayland/VirtualKeymap.h"

struct wl_output;
struct wl_seat;
struct zwp_virtual_keyboard_v1;
struct zwlr_virtual_pointer_v1;

namespace vnl::wayland {

class WaylandConnection;

class WlrootsEventSink : public events::EventSink {
  public:
    // Nothing, with the reason, when the compositor at the socket offers no
    // virtual keyboard. Without the virtual pointer, mouse events are
    // dropped (said once).
    static std::unique_ptr<WlrootsEventSink> open(const std::string& socket, std::string& whyNot);
    ~WlrootsEventSink() override;
    WlrootsEventSink(const WlrootsEventSink&) = delete;
    WlrootsEventSink& operator=(const WlrootsEventSink&) = delete;

    void keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void keyUp(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void mouseMove(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDown(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDrag(events::Point point, events::ModifierFlags modifiers) override;
    void mouseUp(events::Point point, events::ModifierFlags modifiers) override;
    void scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) override;
    std::optional<events::Point> pointerPosition() override { return std::nullopt; }
    bool delivers() const override;

    struct Output {
        wl_output* output = nullptr;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t modeWidth = 0;
        std::int32_t modeHeight = 0;
        std::int32_t scale = 1;
    };

  private:
    struct HeldKey {
        std::uint32_t code;
        std::uint32_t keysym;
        events::ModifierFlags modifiers;
    };
    struct PressedModifier {
        events::ModifierFlags flag;
        std::uint32_t code;
    };
    enum class ButtonChange { Stay, Press, Release };
    struct Layout {
        std::int32_t x;
        std::int32_t y;
        std::uint32_t width;
        std::uint32_t height;
    };

    WlrootsEventSink() = default;
    bool ready();
    void sendKey(std::uint16_t keyCode, events::ModifierFlags modifiers, bool down);
    void pressKey(std::uint32_t keysym, events::ModifierFlags modifiers);
    void releaseKey(std::uint32_t keysym, events::ModifierFlags modifiers);
    void sendMouse(events::Point point, events::ModifierFlags modifiers, ButtonChange button);
    void sendWheel(int clicks, std::uint32_t axis);
    std::vector<PressedModifier> pressModifiers(events::ModifierFlags modifiers,
                                                std::uint32_t ownKeysym);
    void releaseModifiers(const std::vector<PressedModifier>& pressed);
    void releaseUnwantedModifiers();
    void fakeKey(std::uint32_t code, bool down);
    void fakeButton(bool down);
    events::ModifierFlags heldModifiers() const;
    std::optional<Layout> layout() const;
    void reportDropped(std::uint16_t keyCode, const char* reason);
    void releaseEverything();

    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<VirtualKeymap> keymap_;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<HeldKey> heldKeys_;
    std::vector<PressedModifier> heldModifierKeys_;
    VirtualKeymap::Modifiers lastModifiers_;
    bool buttonHeld_ = false;
    bool failureSaid_ = false;
    bool noPointerSaid_ = false;
    events::WheelAccumulator verticalWheel_;
    events::WheelAccumulator horizontalWheel_;
    std::set<std::uint16_t> reportedKeyCodes_;
};

}  // namespace vnl::wayland
