#include "platform/kwin/KeymapKeycodes.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vnl::kwin {
namespace keymap_keycodes_test {

// Linux's evdev codes of the keys these cases press.
constexpr std::uint32_t kEvdevEnter = 28;
constexpr std::uint32_t kEvdevA = 30;
constexpr std::uint32_t kEvdevLeftShift = 42;
constexpr std::uint32_t kEvdevLeftControl = 29;
constexpr std::uint32_t kEvdevLeftMeta = 125;
constexpr std::uint32_t kEvdevF1 = 59;
constexpr std::uint32_t kEvdevY = 21;
constexpr std::uint32_t kEvdevZ = 44;
constexpr std::uint32_t kEvdev1 = 2;
constexpr std::uint32_t kEvdev3 = 4;
constexpr std::uint32_t kEvdev7 = 8;
constexpr std::uint32_t kEvdev8 = 9;
constexpr std::uint32_t kEvdev0 = 11;
constexpr std::uint32_t kEvdevMinus = 12;
constexpr std::uint32_t kEvdevKeypad7 = 71;
constexpr std::uint32_t kEvdevKeypad1 = 79;

std::string keysymName(std::uint32_t keysym) {
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

// A complete keymap text as a compositor sends it, compiled here from the
// installed XKB data.
std::string compiledKeymapText(const std::string& layout) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    xkb_rule_names names{.rules = "evdev",
                         .model = "pc105",
                         .layout = layout.c_str(),
                         .variant = nullptr,
                         .options = nullptr};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    if (!keymap) {
        return {};
    }
    std::unique_ptr<char, decltype(&free)> text(
        xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), free);
    return text.get();
}

// Compiling takes a while: each layout once.
const std::string& keymapText(const std::string& layout) {
    static std::map<std::string, std::string> compiled;
    auto found = compiled.find(layout);
    if (found == compiled.end()) {
        found = compiled.emplace(layout, compiledKeymapText(layout)).first;
    }
    return found->second;
}

TEST(KeymapKeycodes, TheKeyThatTypesAKeysymAloneIsTheOneForModifiersAndPlainKeys) {
    struct Case {
        const char* layout;
        std::uint32_t keysym;
        std::optional<std::uint32_t> code;
    };
    const Case cases[] = {
        {"us", XKB_KEY_a, kEvdevA},
        {"us", XKB_KEY_Return, kEvdevEnter},
        {"us", XKB_KEY_Shift_L, kEvdevLeftShift},
        {"us", XKB_KEY_Control_L, kEvdevLeftControl},
        {"us", XKB_KEY_Super_L, kEvdevLeftMeta},
        {"us", XKB_KEY_F1, kEvdevF1},
        // Only on a shifted level: its unshifted key would type "a".
        {"us", XKB_KEY_A, std::nullopt},
        {"us", XKB_KEY_kana_A, std::nullopt},
        // The compositor's layout decides the key: a German keyboard swaps y and z.
        {"de", XKB_KEY_z, kEvdevY},
        {"de", XKB_KEY_y, kEvdevZ},
    };
    for (const Case& c : cases) {
        auto keymap = KeymapKeycodes::parse(keymapText(c.layout));
        ASSERT_TRUE(keymap) << c.layout;
        EXPECT_EQ(keymap->evdevCodeFor(c.keysym), c.code)
            << c.layout << " keysym 0x" << std::hex << c.keysym;
    }
}

// Each way found is checked against the compositor's own reading of the
// keymap: the key, with the level keys and the held modifiers down and the
// locks as given, types exactly the keysym.
TEST(KeymapKeycodes, AKeysymOnAnyLevelIsReachedThroughTheKeysOfItsLevel) {
    using Locks = KeymapKeycodes::Locks;
    struct Case {
        const char* layout;
        std::uint32_t keysym;
        std::vector<std::uint32_t> held;
        std::optional<Locks> locks;
        std::optional<std::uint32_t> code;
        std::vector<std::uint32_t> levelKeysyms;
        std::vector<std::uint32_t> lockKeysyms;
    };
    const Locks none{};
    const Locks numLock{.capsLock = false, .numLock = true};
    const Locks capsLock{.capsLock = true, .numLock = false};
    const std::optional<Locks> unknown;
    const std::vector<std::uint32_t> shift = {XKB_KEY_Shift_L};
    const std::vector<std::uint32_t> control = {XKB_KEY_Control_L};
    const std::vector<std::uint32_t> noKeys;
    const Case cases[] = {
        {"us", XKB_KEY_a, noKeys, none, kEvdevA, {}, {}},
        {"us", XKB_KEY_A, noKeys, none, kEvdevA, {XKB_KEY_Shift_L}, {}},
        {"us", XKB_KEY_exclam, noKeys, none, kEvdev1, {XKB_KEY_Shift_L}, {}},
        // Shift held for the stored key already reaches the level.
        {"us", XKB_KEY_exclam, shift, none, kEvdev1, {}, {}},
        // German: Shift and AltGr levels.
        {"de", XKB_KEY_slash, noKeys, none, kEvdev7, {XKB_KEY_Shift_L}, {}},
        {"de", XKB_KEY_slash, control, none, kEvdev7, {XKB_KEY_Shift_L}, {}},
        {"de", XKB_KEY_backslash, noKeys, none, kEvdevMinus, {XKB_KEY_ISO_Level3_Shift}, {}},
        {"de", XKB_KEY_bracketleft, noKeys, none, kEvdev8, {XKB_KEY_ISO_Level3_Shift}, {}},
        {"de", XKB_KEY_section, noKeys, none, kEvdev3, {XKB_KEY_Shift_L}, {}},
        // Shift held with AltGr would type another symbol: no way.
        {"de", XKB_KEY_backslash, shift, none, std::nullopt, {}, {}},
        // French: the digits are shifted.
        {"fr", XKB_KEY_1, noKeys, none, kEvdev1, {XKB_KEY_Shift_L}, {}},
        {"fr", XKB_KEY_0, noKeys, none, kEvdev0, {XKB_KEY_Shift_L}, {}},
        // Keypad digits: only Num Lock reaches them, so it is tapped around
        // the key while it is off, and left alone while it is on.
        {"us", XKB_KEY_KP_1, noKeys, none, kEvdevKeypad1, {}, {XKB_KEY_Num_Lock}},
        {"us", XKB_KEY_KP_1, noKeys, numLock, kEvdevKeypad1, {}, {}},
        {"de", XKB_KEY_KP_7, noKeys, numLock, kEvdevKeypad7, {}, {}},
        {"de", XKB_KEY_KP_7, control, capsLock, kEvdevKeypad7, {}, {XKB_KEY_Num_Lock}},
        // Shift with Num Lock brings back the keypad's other level.
        {"us", XKB_KEY_KP_1, shift, numLock, std::nullopt, {}, {}},
        // While the locks are unknown, no way that depends on them.
        {"us", XKB_KEY_KP_1, noKeys, unknown, std::nullopt, {}, {}},
        {"de", XKB_KEY_slash, noKeys, unknown, kEvdev7, {XKB_KEY_Shift_L}, {}},
        // A plain key stays plain whatever the locks: they act on it as on a
        // keyboard.
        {"us", XKB_KEY_a, noKeys, capsLock, kEvdevA, {}, {}},
        {"us", XKB_KEY_kana_A, noKeys, none, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        auto keymap = KeymapKeycodes::parse(keymapText(c.layout));
        ASSERT_TRUE(keymap) << c.layout;
        auto stroke = keymap->strokeFor(c.keysym, c.held, c.locks);
        SCOPED_TRACE(std::string(c.layout) + " keysym " + keysymName(c.keysym));
        if (!c.code) {
            EXPECT_FALSE(stroke) << "code " << stroke->code;
            continue;
        }
        ASSERT_TRUE(stroke);
        auto codesOf = [&](const std::vector<std::uint32_t>& keysyms) {
            std::vector<std::uint32_t> codes;
            for (std::uint32_t keysym : keysyms) {
                codes.push_back(*keymap->evdevCodeFor(keysym));
            }
            return codes;
        };
        EXPECT_EQ(stroke->code, *c.code);
        EXPECT_EQ(stroke->levelKeys, codesOf(c.levelKeysyms));
        EXPECT_EQ(stroke->lockKeys, codesOf(c.lockKeysyms));
    }
}

// A keymap of odd key types, as a compositor may send: a level reached with
// no modifier, two keysyms on one level, a level only Caps Lock reaches.
constexpr char kOddKeymap[] = R"(xkb_keymap {
xkb_keycodes "odd" {
    minimum = 8;
    maximum = 255;
    <UPSD> = 10;
    <PAIR> = 11;
    <LOCK> = 12;
    <LFSH> = 50;
    <CAPS> = 66;
};
xkb_types "odd" {
    type "ONE_LEVEL" { modifiers = none; level_name[Level1] = "Any"; };
    type "TWO_LEVEL" {
        modifiers = Shift;
        map[Shift] = Level2;
        level_name[Level1] = "Base";
        level_name[Level2] = "Shift";
    };
    type "UPSIDE_DOWN" {
        modifiers = Shift;
        map[None] = Level2;
        map[Shift] = Level1;
        level_name[Level1] = "Shifted";
        level_name[Level2] = "Plain";
    };
    type "LOCK_ONLY" {
        modifiers = Lock;
        map[Lock] = Level2;
        level_name[Level1] = "Base";
        level_name[Level2] = "Locked";
    };
};
xkb_compatibility "odd" {
    interpret Shift_L { action = SetMods(modifiers = Shift); };
    interpret Caps_Lock { action = LockMods(modifiers = Lock); };
};
xkb_symbols "odd" {
    key <UPSD> { type = "UPSIDE_DOWN", [ x, y ] };
    key <PAIR> { type = "TWO_LEVEL", [ { p, q }, r ] };
    key <LOCK> { type = "LOCK_ONLY", [ m, n ] };
    key <LFSH> { [ Shift_L ] };
    key <CAPS> { [ Caps_Lock ] };
    modifier_map Shift { <LFSH> };
    modifier_map Lock { <CAPS> };
};
};
)";

TEST(KeymapKeycodes, OddKeyTypesTypeTheirOwnSymbolOrNone) {
    constexpr std::uint32_t kUpsideDown = 2;  // evdev codes of the keys above
    constexpr std::uint32_t kPair = 3;
    constexpr std::uint32_t kLockOnly = 4;
    constexpr std::uint32_t kShift = 42;
    constexpr std::uint32_t kCapsLock = 58;
    using Locks = KeymapKeycodes::Locks;
    auto keymap = KeymapKeycodes::parse(kOddKeymap);
    ASSERT_TRUE(keymap);
    using Stroke = KeymapKeycodes::Stroke;
    struct Case {
        std::uint32_t keysym;
        std::optional<Locks> locks;
        std::optional<Stroke> stroke;
    };
    const Locks none{};
    const Locks capsLock{.capsLock = true, .numLock = false};
    const Case cases[] = {
        {XKB_KEY_y, none, Stroke{.code = kUpsideDown}},
        {XKB_KEY_x, none, Stroke{.code = kUpsideDown, .levelKeys = {kShift}}},
        {XKB_KEY_p, none, std::nullopt},
        {XKB_KEY_q, none, std::nullopt},
        {XKB_KEY_r, none, Stroke{.code = kPair, .levelKeys = {kShift}}},
        {XKB_KEY_n, capsLock, Stroke{.code = kLockOnly}},
        // Caps Lock is tapped around the key only while its state is known.
        {XKB_KEY_n, none, Stroke{.code = kLockOnly, .lockKeys = {kCapsLock}}},
        {XKB_KEY_n, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keymap->strokeFor(c.keysym, {}, c.locks), c.stroke) << keysymName(c.keysym);
    }
    EXPECT_EQ(keymap->evdevCodeFor(XKB_KEY_x), std::nullopt);
    EXPECT_EQ(keymap->evdevCodeFor(XKB_KEY_p), std::nullopt);
}

TEST(KeymapKeycodes, RefusesWhatIsNoKeymap) {
    std::string complete = keymapText("us");
    ASSERT_FALSE(complete.empty());
    const std::string refused[] = {
        "",
        "not a keymap",
        complete.substr(0, complete.size() / 2),
        // A keymap names what it includes; a compositor's is already whole.
        "xkb_keymap { xkb_keycodes { include \"evdev\" }; };",
        complete + std::string(KeymapKeycodes::kMaxKeymapBytes, ' '),
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(KeymapKeycodes::parse(text)) << text.substr(0, 60);
    }
}

}  // namespace keymap_keycodes_test
}  // namespace vnl::kwin
