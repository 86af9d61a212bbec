#include "platform/kwin/KeymapKeycodes.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>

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

// A complete keymap text as a compositor sends it, compiled here from the
// installed XKB data.
std::string keymapText(const char* layout) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    xkb_rule_names names{.rules = "evdev",
                         .model = "pc105",
                         .layout = layout,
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

TEST(KeymapKeycodes, MapsKeysymsToTheKeysOfTheirFirstLevel) {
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
