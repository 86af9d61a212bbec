// A keystroke written as this desktop writes a shortcut.

#include <gtest/gtest.h>

#include "app/model/KeystrokeText.h"

namespace vnl::app {
namespace {

// Command prints as Ctrl, Option as Alt and Control as Super. Modifiers always come in the order
// Ctrl, Alt, Super, Shift, then the key with its first letter raised ("space" becomes "Space"). An
// empty key leaves the modifiers with no trailing plus.
TEST(KeystrokeText, ModifiersByThisDesktopsNamesThenTheKey) {
    using namespace ModifierFlag;
    const struct {
        const char* key;
        std::uint64_t flags;
        const char* text;
    } cases[] = {
        {"a", 0, "A"},
        {"a", Shift, "Shift+A"},
        {"a", Command | Shift, "Ctrl+Shift+A"},
        {"F5", Command | Option | Control | Shift, "Ctrl+Alt+Super+Shift+F5"},
        {"space", Control, "Super+Space"},
        {"<-Delete", Option, "Alt+<-Delete"},
        {"1", Shift, "Shift+1"},
        {"", Command | Shift, "Ctrl+Shift"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeystrokeText::describe(c.key, c.flags), c.text) << c.key << " " << c.flags;
    }
    // The text comes from the character, "q", not from key code 12; a missing character leaves
    // only the modifiers.
    EXPECT_EQ(KeystrokeText::describe(VNLKeystrokeElement("q", 12, Option)), "Alt+Q");
    EXPECT_EQ(KeystrokeText::describe(VNLKeystrokeElement(std::nullopt, 0, Shift)), "Shift");
}

}  // namespace
}  // namespace vnl::app
