#pragma once
// The events layer on an X display through the XTEST extension.
//
// Modifier flags map to X modifier keys: command to Control, shift to Shift,
// option to Alt, control to Super. XTEST events carry no modifier state of
// their own, so the sink presses the modifier keys an event's flags name and
// that are not down yet. A key-down keeps them down until that key's key-up,
// as a typist holds Shift over A: a held Shift+A reaches X as Shift down,
// A down, A up, Shift up. A modifier shared by several held keys goes up with
// the last of them. Every other event (mouse, a repeated key-down, a key-up
// naming modifiers its key went down without) presses its missing modifiers
// only around itself. Keys the caller presses itself (a modifier held across
// a drag) stay down until the caller's key-up. Destroying the sink releases
// every key, modifier and button it still holds.
//
// While a key holds its modifiers, other keys pressed meanwhile go out with
// them too, as on a keyboard whose Shift is held.
//
// A held key does not autorepeat: the server's autorepeat is turned off for
// its keycode while it is down, as a key held by the surface means one press
// (XAutoRepeat remembers the settings, so this asks the server nothing).
//
// Points are root-window coordinates of the display's default screen. Scroll
// amounts become wheel clicks (buttons 4 and 5 up and down, 6 and 7 left and
// right) at WheelAccumulator's pixels per click.
//
// Events are sent without waiting for the server: one connection keeps them
// in order. An X error drops its one request and is logged by the connection,
// never ending the process. Without a display, or when the display has no
// XTEST extension or goes away, the reason is logged once and events are
// dropped.

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "platform/events/EventSink.h"
#include "platform/events/WheelAccumulator.h"

namespace vnl::events {

class XAutoRepeat;
class XDisplayConnection;
class XKeyboardMap;

class XTestEventSink : public EventSink {
  public:
    // An empty name means $DISPLAY. withoutDisplay: what the log says is lost
    // without a display (default: the events).
    explicit XTestEventSink(std::string_view displayName = {},
                            std::string_view withoutDisplay = {});
    ~XTestEventSink() override;
    XTestEventSink(const XTestEventSink&) = delete;
    XTestEventSink& operator=(const XTestEventSink&) = delete;

    void keyDown(std::uint16_t keyCode, ModifierFlags modifiers) override;
    void keyUp(std::uint16_t keyCode, ModifierFlags modifiers) override;
    void mouseMove(Point point, ModifierFlags modifiers) override;
    void mouseDown(Point point, ModifierFlags modifiers) override;
    void mouseDrag(Point point, ModifierFlags modifiers) override;
    void mouseUp(Point point, ModifierFlags modifiers) override;
    void scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) override;
    std::optional<Point> pointerPosition() override;
    bool delivers() const override;

    // Waits until the X server has handled every event sent so far (a round
    // trip). Nothing here needs it; a client watching the display on another
    // connection, which the server serves in no fixed order, does.
    void sync();

  private:
    struct HeldKey {
        std::uint8_t keycode;
        unsigned long keysym;
        bool repeatSuppressed;
        // The modifiers it went down with; kept down until its key-up.
        ModifierFlags modifiers;
    };
    struct PressedModifier {
        ModifierFlags flag;
        std::uint8_t keycode;
    };
    enum class ButtonChange { Stay, Press, Release };

    bool ready();
    void sendKey(std::uint16_t keyCode, ModifierFlags modifiers, bool down);
    // Writes the requests made so far, without waiting and without reading.
    void send();
    void pressKey(std::uint16_t keyCode, unsigned long keysym, ModifierFlags modifiers);
    void releaseKey(unsigned long keysym, ModifierFlags modifiers);
    void sendMouse(Point point, ModifierFlags modifiers, ButtonChange button);
    void sendWheel(int clicks, unsigned int positiveButton, unsigned int negativeButton);
    std::vector<PressedModifier> pressModifiers(ModifierFlags modifiers, unsigned long ownKeysym);
    void releaseModifiers(const std::vector<PressedModifier>& pressed);
    // Releases the held modifier keys that no held key wants any more.
    void releaseUnwantedModifiers();
    void fakeKey(std::uint8_t keycode, bool down);
    void release(const HeldKey& key);
    bool isHeld(std::uint8_t keycode) const;
    ModifierFlags heldModifiers() const;
    void reportDropped(std::uint16_t keyCode, const char* reason);
    void releaseEverything();

    std::unique_ptr<XDisplayConnection> connection_;
    std::unique_ptr<XKeyboardMap> keymap_;
    std::unique_ptr<XAutoRepeat> autoRepeat_;
    std::vector<HeldKey> heldKeys_;
    // Modifier keys pressed here for held keys: at most one per modifier.
    std::vector<PressedModifier> heldModifierKeys_;
    bool buttonHeld_ = false;
    WheelAccumulator verticalWheel_;
    WheelAccumulator horizontalWheel_;
    std::set<std::uint16_t> reportedKeyCodes_;
};

}  // namespace vnl::events
