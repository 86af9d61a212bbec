/*
 * Turns a Qt key press into a stored keystroke in two steps. keysymForKey maps the Qt key code to
 * the unshifted X keysym of a US layout, and fromKey looks that keysym up in the virtual key table
 * to get the stored code. nameFor derives the label from the keysym, while flagsFor maps the
 * modifiers on their own, so Shift shows only in the flags and never in the keysym or the name. A
 * key with no keysym or no table entry yields no keystroke.
 */
#include "app/inspector/KeystrokeCapture.h"

#include <X11/keysym.h>

#include <QKeyEvent>
#include <array>
#include <utility>

#include "platform/events/VirtualKeyTable.h"

namespace vnl::inspector {

namespace {

using KeyPair = std::pair<int, std::uint32_t>;

// Keys whose keysym does not follow from their Qt code's range. Shifted
// symbols are typed with their unshifted key.
constexpr std::array kKeysyms = std::to_array<KeyPair>({
    {Qt::Key_Return, XK_Return},         {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Tab, XK_Tab},               {Qt::Key_Backtab, XK_Tab},
    {Qt::Key_Escape, XK_Escape},         {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Delete, XK_Delete},         {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},               {Qt::Key_PageUp, XK_Page_Up},
    {Qt::Key_PageDown, XK_Page_Down},    {Qt::Key_Left, XK_Left},
    {Qt::Key_Right, XK_Right},           {Qt::Key_Up, XK_Up},
    {Qt::Key_Down, XK_Down},             {Qt::Key_Space, XK_space},
    {Qt::Key_Clear, XK_Clear},           {Qt::Key_Help, XK_Help},
    {Qt::Key_Minus, XK_minus},           {Qt::Key_Underscore, XK_minus},
    {Qt::Key_Equal, XK_equal},           {Qt::Key_Plus, XK_equal},
    {Qt::Key_BracketLeft, XK_bracketleft}, {Qt::Key_BraceLeft, XK_bracketleft},
    {Qt::Key_BracketRight, XK_bracketright}, {Qt::Key_BraceRight, XK_bracketright},
    {Qt::Key_Semicolon, XK_semicolon},   {Qt::Key_Colon, XK_semicolon},
    {Qt::Key_Apostrophe, XK_apostrophe}, {Qt::Key_QuoteDbl, XK_apostrophe},
    {Qt::Key_Comma, XK_comma},           {Qt::Key_Less, XK_comma},
    {Qt::Key_Period, XK_period},         {Qt::Key_Greater, XK_period},
    {Qt::Key_Slash, XK_slash},           {Qt::Key_Question, XK_slash},
    {Qt::Key_Backslash, XK_backslash},   {Qt::Key_Bar, XK_backslash},
    {Qt::Key_QuoteLeft, XK_grave},       {Qt::Key_AsciiTilde, XK_grave},
    {Qt::Key_Exclam, XK_1},              {Qt::Key_At, XK_2},
    {Qt::Key_NumberSign, XK_3},          {Qt::Key_Dollar, XK_4},
    {Qt::Key_Percent, XK_5},             {Qt::Key_AsciiCircum, XK_6},
    {Qt::Key_Ampersand, XK_7},           {Qt::Key_Asterisk, XK_8},
    {Qt::Key_ParenLeft, XK_9},           {Qt::Key_ParenRight, XK_0},
});

// The keypad's own keys (Qt marks them with the keypad modifier).
constexpr std::array kKeypadKeysyms = std::to_array<KeyPair>({
    {Qt::Key_Asterisk, XK_KP_Multiply}, {Qt::Key_Plus, XK_KP_Add},
    {Qt::Key_Minus, XK_KP_Subtract},    {Qt::Key_Slash, XK_KP_Divide},
    {Qt::Key_Period, XK_KP_Decimal},    {Qt::Key_Comma, XK_KP_Separator},
    {Qt::Key_Equal, XK_KP_Equal},       {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Clear, XK_Clear},
});

// Names of the keys that type no character of their own.
constexpr std::array kNames = std::to_array<std::pair<std::uint32_t, const char*>>({
    {XK_KP_Enter, "Enter"},     {XK_Tab, "Tab"},
    {XK_Return, "Return"},      {XK_Escape, "Esc"},
    {XK_space, "space"},        {XK_BackSpace, "<-Delete"},
    {XK_Up, "Up Arrow"},        {XK_Down, "Down Arrow"},
    {XK_Left, "Left Arrow"},    {XK_Right, "Right Arrow"},
    {XK_Delete, "Delete->"},    {XK_Home, "Home"},
    {XK_End, "End"},            {XK_Page_Up, "Page Up"},
    {XK_Page_Down, "Page Down"}, {XK_Clear, "Clear"},
    {XK_Help, "Help"},
});

// Keypad keysyms type these characters.
constexpr std::array kKeypadCharacters = std::to_array<std::pair<std::uint32_t, char>>({
    {XK_KP_Multiply, '*'}, {XK_KP_Add, '+'},     {XK_KP_Subtract, '-'}, {XK_KP_Divide, '/'},
    {XK_KP_Decimal, '.'},  {XK_KP_Separator, ','}, {XK_KP_Equal, '='},
});

// Function keys come from the contiguous Qt range starting at F1. For example, Key_F1 + 34 maps to
// XK_F1 + 34 and is named "F35".
constexpr int kFunctionKeys = 35;
// Keysyms up to this value equal their Latin-1 code points, which is how nameFor turns them into
// characters.
constexpr std::uint32_t kLastLatin1 = 0xFF;

// A linear search that returns the first match's keysym, or 0 when the key is absent. No table
// entry holds 0, so callers read 0 as none.
template <std::size_t N>
std::uint32_t find(const std::array<KeyPair, N>& table, int key) {
    for (const auto& [qtKey, keysym] : table) {
        if (qtKey == key) {
            return keysym;
        }
    }
    return 0;
}

}  // namespace

std::uint32_t KeystrokeCapture::keysymForKey(int qtKey, bool keypad) {
    // Keypad keys are tried first, so keypad 5 gives XK_KP_5 rather than XK_5. A keypad-flagged
    // key missing from both keypad cases falls through to the ordinary mappings below.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
            return XK_KP_0 + static_cast<std::uint32_t>(qtKey - Qt::Key_0);
        }
        if (const std::uint32_t keysym = find(kKeypadKeysyms, qtKey)) {
            return keysym;
        }
    }
    // Qt codes letters in upper case, but the keysym is the lower-case one. Key_C is 2 past Key_A,
    // giving XK_a + 2, which is XK_c.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return XK_a + static_cast<std::uint32_t>(qtKey - Qt::Key_A);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return XK_0 + static_cast<std::uint32_t>(qtKey - Qt::Key_0);
    }
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys) {
        return XK_F1 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
    }
    return find(kKeysyms, qtKey);
}

std::uint64_t KeystrokeCapture::flagsFor(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    // Each modifier is tested on its own and OR-ed in, so Ctrl+Shift gives kShift | kCommand. The
    // keypad modifier adds no flag.
    if (modifiers & Qt::ShiftModifier) {
        flags |= kShift;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= kCommand;
    }
    if (modifiers & Qt::AltModifier) {
        flags |= kOption;
    }
    if (modifiers & Qt::MetaModifier) {
        flags |= kControl;
    }
    return flags;
}

std::string KeystrokeCapture::nameFor(int qtKey, std::uint32_t keysym) {
    // Special names are checked first, so a named key never reaches the character cases below.
    for (const auto& [named, name] : kNames) {
        if (named == keysym) {
            return name;
        }
    }
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys) {
        return "F" + std::to_string(qtKey - Qt::Key_F1 + 1);
    }
    // Keypad digits are named by their digit: XK_KP_7 is 7 past XK_KP_0, giving "7".
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return std::string(1, static_cast<char>('0' + (keysym - XK_KP_0)));
    }
    for (const auto& [keypad, character] : kKeypadCharacters) {
        if (keypad == keysym) {
            return std::string(1, character);
        }
    }
    // Space is excluded here because it is named above. The character is converted to UTF-8, so
    // Latin-1 letters above 0x7F take two bytes.
    if (keysym > ' ' && keysym <= kLastLatin1) {
        return QString(QChar(static_cast<char16_t>(keysym))).toStdString();
    }
    return {};
}

std::optional<KeystrokeCapture> KeystrokeCapture::fromKey(int qtKey,
                                                          Qt::KeyboardModifiers modifiers) {
    const std::uint32_t keysym = keysymForKey(qtKey, modifiers & Qt::KeypadModifier);
    // Modifier keys pressed alone, and keys outside every mapping, stop here.
    if (keysym == 0) {
        return std::nullopt;
    }
    // The first table entry with this keysym gives the code. For example, Shift+1 arrives as
    // Key_Exclam and maps to XK_1, which yields the name "1", XK_1's code and the flag kShift.
    for (const events::VirtualKeyTable::Entry& entry : events::VirtualKeyTable::entries()) {
        if (entry.keysym == keysym) {
            return KeystrokeCapture{nameFor(qtKey, keysym), entry.keyCode, flagsFor(modifiers)};
        }
    }
    return std::nullopt;
}

std::optional<KeystrokeCapture> KeystrokeCapture::fromEvent(const QKeyEvent& event) {
    return fromKey(event.key(), event.modifiers());
}

}  // namespace vnl::inspector
