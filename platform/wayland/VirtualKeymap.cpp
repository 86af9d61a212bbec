#include "platform/wayland/VirtualKeymap.h"

#include <xkbcommon/xkbcommon.h>

#include <set>
#include <vector>

#include "platform/events/VirtualKeyTable.h"

namespace vnl::wayland {
namespace {

constexpr xkb_keycode_t kFirstKeycode = 9;
// Keycodes past 255 crash some compositors and reach no X client.
constexpr xkb_keycode_t kLastKeycode = 255;
constexpr xkb_keycode_t kEvdevOffset = 8;

struct Key {
    xkb_keycode_t keycode;
    xkb_keysym_t plain;
    xkb_keysym_t shifted;  // XKB_KEY_NoSymbol: one level
};

struct KeymapModifier {
    xkb_keysym_t keysym;
    const char* modifier;
};

constexpr KeymapModifier kKeymapModifiers[] = {
    {XKB_KEY_Shift_L, "Shift"},   {XKB_KEY_Shift_R, "Shift"},    {XKB_KEY_Caps_Lock, "Lock"},
    {XKB_KEY_Control_L, "Control"}, {XKB_KEY_Control_R, "Control"}, {XKB_KEY_Alt_L, "Mod1"},
    {XKB_KEY_Alt_R, "Mod1"},      {XKB_KEY_Meta_L, "Mod1"},      {XKB_KEY_Meta_R, "Mod1"},
    {XKB_KEY_Num_Lock, "Mod2"},   {XKB_KEY_Super_L, "Mod4"},     {XKB_KEY_Super_R, "Mod4"},
};

// The first keysym of a level of a keycode in the first layout.
xkb_keysym_t symbolAt(xkb_keymap* keymap, xkb_keycode_t keycode, xkb_level_index_t level) {
    const xkb_keysym_t* symbols = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &symbols);
    return count > 0 ? symbols[0] : XKB_KEY_NoSymbol;
}

// The US keyboard as the system's XKB data describes it; nothing without
// that data, and then every key gets one level.
xkb_keymap* usKeyboard(xkb_context* context) {
    const xkb_rule_names names = {
        .rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
    return xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

std::vector<xkb_keysym_t> wantedKeysyms() {
    std::vector<xkb_keysym_t> wanted;
    for (const auto& entry : events::VirtualKeyTable::entries()) {
        wanted.push_back(entry.keysym);
    }
    for (const KeymapModifier& modifier : kKeymapModifiers) {
        wanted.push_back(modifier.keysym);
    }
    return wanted;
}

// Keys the US keyboard has first, at its keycodes; then the others at the
// keycodes left free.
std::vector<Key> keysFor(xkb_keymap* us) {
    std::map<xkb_keysym_t, Key> onUs;
    for (xkb_keycode_t code = kFirstKeycode; us != nullptr && code <= kLastKeycode; ++code) {
        xkb_keysym_t plain = symbolAt(us, code, 0);
        if (plain != XKB_KEY_NoSymbol) {
            onUs.try_emplace(plain, Key{code, plain, symbolAt(us, code, 1)});
        }
    }
    std::vector<Key> keys;
    std::set<xkb_keysym_t> placed;
    std::set<xkb_keycode_t> taken;
    std::vector<xkb_keysym_t> elsewhere;
    for (xkb_keysym_t keysym : wantedKeysyms()) {
        if (keysym == XKB_KEY_NoSymbol || !placed.insert(keysym).second) {
            continue;
        }
        if (auto found = onUs.find(keysym); found != onUs.end()) {
            keys.push_back(found->second);
            taken.insert(found->second.keycode);
        } else {
            elsewhere.push_back(keysym);
        }
    }
    xkb_keycode_t nextFree = kFirstKeycode;
    for (xkb_keysym_t keysym : elsewhere) {
        while (nextFree <= kLastKeycode && taken.contains(nextFree)) {
            ++nextFree;
        }
        if (nextFree > kLastKeycode) {
            break;
        }
        taken.insert(nextFree);
        keys.push_back({nextFree, keysym, XKB_KEY_NoSymbol});
    }
    return keys;
}

std::string keysymName(xkb_keysym_t keysym) {
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof(name));
    return name;
}

std::string keymapText(const std::vector<Key>& keys) {
    std::string text = "xkb_keymap {\nxkb_keycodes \"vnl\" {\n minimum = 8;\n maximum = 255;\n";
    for (const Key& key : keys) {
        text += " <K" + std::to_string(key.keycode) + "> = " + std::to_string(key.keycode) + ";\n";
    }
    text += "};\nxkb_types \"vnl\" { include \"complete\" };\n";
    text += "xkb_compat \"vnl\" { include \"complete\" };\nxkb_symbols \"vnl\" {\n";
    for (const Key& key : keys) {
        text += " key <K" + std::to_string(key.keycode) + "> { [ " + keysymName(key.plain);
        if (key.shifted != XKB_KEY_NoSymbol) {
            text += ", " + keysymName(key.shifted);
        }
        text += " ] };\n";
    }
    for (const KeymapModifier& modifier : kKeymapModifiers) {
        for (const Key& key : keys) {
            if (key.plain == modifier.keysym) {
                text += " modifier_map " + std::string(modifier.modifier) + " { <K" +
                        std::to_string(key.keycode) + "> };\n";
            }
        }
    }
    text += "};\n};\n";
    return text;
}

}  // namespace

std::unique_ptr<VirtualKeymap> VirtualKeymap::make(std::string& whyNot) {
    std::unique_ptr<VirtualKeymap> made(new VirtualKeymap);
    made->context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (made->context_ == nullptr) {
        whyNot = "libxkbcommon gives no context";
        return nullptr;
    }
    xkb_keymap* us = usKeyboard(made->context_);
    std::vector<Key> keys = keysFor(us);
    xkb_keymap_unref(us);
    made->text_ = keymapText(keys);
    made->keymap_ = xkb_keymap_new_from_string(made->context_, made->text_.c_str(),
                                               XKB_KEYMAP_FORMAT_TEXT_V1,
                                               XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (made->keymap_ == nullptr) {
        whyNot = "libxkbcommon refuses the keymap of the surface's keys (is xkb-data installed?)";
        return nullptr;
    }
    made->state_ = xkb_state_new(made->keymap_);
    for (const Key& key : keys) {
        made->keycodes_.emplace(key.plain, key.keycode);
    }
    return made;
}

VirtualKeymap::~VirtualKeymap() {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

std::uint32_t VirtualKeymap::evdevCodeFor(std::uint32_t keysym) const {
    auto found = keycodes_.find(keysym);
    return found == keycodes_.end() ? 0 : found->second - kEvdevOffset;
}

VirtualKeymap::Modifiers VirtualKeymap::update(std::uint32_t evdevCode, bool down) {
    xkb_state_update_key(state_, evdevCode + kEvdevOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    return {xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE)};
}

}  // namespace vnl::wayland
