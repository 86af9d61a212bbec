// The stored key numbering checked against keysym names, an independent
// spelling of what each key should type.

// GoogleTest before any X header: X defines macros (None, Bool) that clash.
#include <gtest/gtest.h>

#include "platform/events/VirtualKeyTable.h"

#include <X11/Xlib.h>

#include <set>
#include <string>

namespace vnl::events {
namespace {

TEST(VirtualKeyTable, StoredCodesTypeTheKeysOfTheirPosition) {
    struct Case {
        std::uint16_t keyCode;
        const char* keysymName;
    };
    const Case cases[] = {
        {0x00, "a"},
        {0x01, "s"},
        {0x06, "z"},
        {0x0B, "b"},
        {0x0C, "q"},
        {0x10, "y"},
        {0x11, "t"},
        {0x1F, "o"},
        {0x25, "l"},
        {0x26, "j"},
        {0x28, "k"},
        {0x2D, "n"},
        {0x2E, "m"},
        {0x12, "1"},
        {0x16, "6"},
        {0x17, "5"},
        {0x19, "9"},
        {0x1A, "7"},
        {0x1C, "8"},
        {0x1D, "0"},
        {0x18, "equal"},
        {0x1B, "minus"},
        {0x1E, "bracketright"},
        {0x21, "bracketleft"},
        {0x27, "apostrophe"},
        {0x29, "semicolon"},
        {0x2A, "backslash"},
        {0x2B, "comma"},
        {0x2C, "slash"},
        {0x2F, "period"},
        {0x32, "grave"},
        {0x24, "Return"},
        {0x30, "Tab"},
        {0x31, "space"},
        {0x33, "BackSpace"},
        {0x35, "Escape"},
        {0x75, "Delete"},
        {0x72, "Help"},
        {0x73, "Home"},
        {0x77, "End"},
        {0x74, "Prior"},
        {0x79, "Next"},
        {0x7B, "Left"},
        {0x7C, "Right"},
        {0x7D, "Down"},
        {0x7E, "Up"},
        {0x7A, "F1"},
        {0x78, "F2"},
        {0x63, "F3"},
        {0x76, "F4"},
        {0x60, "F5"},
        {0x61, "F6"},
        {0x62, "F7"},
        {0x64, "F8"},
        {0x65, "F9"},
        {0x6D, "F10"},
        {0x67, "F11"},
        {0x6F, "F12"},
        {0x69, "F13"},
        {0x6B, "F14"},
        {0x71, "F15"},
        {0x6A, "F16"},
        {0x40, "F17"},
        {0x4F, "F18"},
        {0x50, "F19"},
        {0x5A, "F20"},
        {0x52, "KP_0"},
        {0x53, "KP_1"},
        {0x57, "KP_5"},
        {0x59, "KP_7"},
        {0x5B, "KP_8"},
        {0x5C, "KP_9"},
        {0x41, "KP_Decimal"},
        {0x43, "KP_Multiply"},
        {0x45, "KP_Add"},
        {0x4B, "KP_Divide"},
        {0x4C, "KP_Enter"},
        {0x4E, "KP_Subtract"},
        {0x51, "KP_Equal"},
        {0x47, "Clear"},
        // Modifiers: command is Control, option is Alt, control is Super.
        {0x37, "Control_L"},
        {0x36, "Control_R"},
        {0x38, "Shift_L"},
        {0x3C, "Shift_R"},
        {0x3A, "Alt_L"},
        {0x3D, "Alt_R"},
        {0x3B, "Super_L"},
        {0x3E, "Super_R"},
        {0x39, "Caps_Lock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyTable::keysymFor(c.keyCode), XStringToKeysym(c.keysymName))
            << "key code " << c.keyCode << " should type " << c.keysymName;
    }
}

TEST(VirtualKeyTable, EveryLetterAndDigitHasOneKeyAndNoKeysymIsTwice) {
    std::set<std::uint16_t> codes;
    std::set<std::uint32_t> keysyms;
    for (const VirtualKeyTable::Entry& entry : VirtualKeyTable::entries()) {
        EXPECT_TRUE(codes.insert(entry.keyCode).second) << "code twice: " << entry.keyCode;
        EXPECT_TRUE(keysyms.insert(entry.keysym).second) << "keysym twice: " << entry.keysym;
        EXPECT_EQ(VirtualKeyTable::keysymFor(entry.keyCode), entry.keysym);
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_TRUE(keysyms.count(XStringToKeysym(std::string(1, c).c_str()))) << c;
    }
    for (char c = '0'; c <= '9'; ++c) {
        EXPECT_TRUE(keysyms.count(XStringToKeysym(std::string(1, c).c_str()))) << c;
    }
}

TEST(VirtualKeyTable, CodesWithoutAKeyGiveNoSymbol) {
    for (std::uint16_t code : {0x34, 0x3F, 0x42, 0x7F, 0x80, 0xFFFF}) {
        EXPECT_EQ(VirtualKeyTable::keysymFor(code), static_cast<std::uint32_t>(NoSymbol)) << code;
    }
}

}  // namespace
}  // namespace vnl::events
