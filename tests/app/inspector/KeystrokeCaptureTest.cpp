// Key presses become the stored key codes the driver types back as the same
// X keys, with the names the panes show and the stored modifier flags.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "app/inspector/KeystrokeCapture.h"
#include "platform/events/VirtualKeyTable.h"

namespace vnl::inspector::test {
namespace {

// One row per key: the Qt key, whether it came from the keypad, the X keysym that the stored code
// must map back to, and the name shown.
struct KeyCase {
    int key;
    bool keypad;
    std::uint32_t keysym;
    const char* name;
};

TEST(KeystrokeCapture, EveryCapturedKeyMapsBackToItsXKey) {
    // Key_Question is expected back as the slash key named "/", and the keypad rows expect keypad
    // keysyms.
    const KeyCase cases[] = {
        {Qt::Key_A, false, XK_a, "a"},
        {Qt::Key_Z, false, XK_z, "z"},
        {Qt::Key_0, false, XK_0, "0"},
        {Qt::Key_7, false, XK_7, "7"},
        {Qt::Key_F1, false, XK_F1, "F1"},
        {Qt::Key_F5, false, XK_F5, "F5"},
        {Qt::Key_F16, false, XK_F16, "F16"},
        {Qt::Key_Left, false, XK_Left, "Left Arrow"},
        {Qt::Key_Up, false, XK_Up, "Up Arrow"},
        {Qt::Key_Return, false, XK_Return, "Return"},
        {Qt::Key_Enter, true, XK_KP_Enter, "Enter"},
        {Qt::Key_Tab, false, XK_Tab, "Tab"},
        {Qt::Key_Escape, false, XK_Escape, "Esc"},
        {Qt::Key_Space, false, XK_space, "space"},
        {Qt::Key_Backspace, false, XK_BackSpace, "<-Delete"},
        {Qt::Key_Delete, false, XK_Delete, "Delete->"},
        {Qt::Key_Home, false, XK_Home, "Home"},
        {Qt::Key_PageDown, false, XK_Page_Down, "Page Down"},
        {Qt::Key_Minus, false, XK_minus, "-"},
        {Qt::Key_Question, false, XK_slash, "/"},
        {Qt::Key_5, true, XK_KP_5, "5"},
        {Qt::Key_Plus, true, XK_KP_Add, "+"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keypad rows add only KeypadModifier and the others add nothing, so every row expects
        // zero stored flags.
        const Qt::KeyboardModifiers modifiers = c.keypad ? Qt::KeypadModifier : Qt::NoModifier;
        const auto captured = KeystrokeCapture::fromKey(c.key, modifiers);
        ASSERT_TRUE(captured);
        EXPECT_EQ(events::VirtualKeyTable::keysymFor(captured->keyCode), c.keysym);
        EXPECT_EQ(captured->name, c.name);
        EXPECT_EQ(captured->modifierFlags, 0u);
    }
}

TEST(KeystrokeCapture, ModifiersTakeTheStoredFlagsAndAloneAreNoKeystroke) {
    // All four Qt modifiers held together must give all four stored flags; the key code is checked
    // against the stored value for S.
    const auto captured =
        KeystrokeCapture::fromKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier |
                                                 Qt::AltModifier | Qt::MetaModifier);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->keyCode, 0x01);
    EXPECT_EQ(captured->modifierFlags, KeystrokeCapture::kCommand | KeystrokeCapture::kShift |
                                           KeystrokeCapture::kOption | KeystrokeCapture::kControl);
    // A bare modifier press or an unknown key gives an empty result, not a keystroke.
    EXPECT_FALSE(KeystrokeCapture::fromKey(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_FALSE(KeystrokeCapture::fromKey(Qt::Key_unknown, Qt::NoModifier));
}

}  // namespace
}  // namespace vnl::inspector::test
