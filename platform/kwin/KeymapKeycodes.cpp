#include "platform/kwin/KeymapKeycodes.h"

#include <xkbcommon/xkbcommon.h>

#include <string>

namespace vnl::kwin {
namespace {

// xkb key codes are evdev codes plus this, a legacy of X.
constexpr xkb_keycode_t kEvdevOffset = 8;
constexpr xkb_layout_index_t kFirstLayout = 0;
constexpr xkb_level_index_t kFirstLevel = 0;

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

}  // namespace

std::optional<KeymapKeycodes> KeymapKeycodes::parse(std::string_view text) {
    if (text.empty() || text.size() > kMaxKeymapBytes) {
        return std::nullopt;
    }
    std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                       XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (!context) {
        return std::nullopt;
    }
    // Compiler messages about a foreign keymap are not ours to print.
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_buffer(context.get(), text.data(), text.size(),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        return std::nullopt;
    }
    KeymapKeycodes result;
    xkb_keycode_t last = xkb_keymap_max_keycode(keymap.get());
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap.get()); code <= last; ++code) {
        if (code < kEvdevOffset) {
            continue;
        }
        const xkb_keysym_t* syms = nullptr;
        int count =
            xkb_keymap_key_get_syms_by_level(keymap.get(), code, kFirstLayout, kFirstLevel, &syms);
        for (int i = 0; i < count; ++i) {
            // The lowest code wins: the main block's key before a keypad's.
            result.codes_.try_emplace(syms[i], code - kEvdevOffset);
        }
        if (code == last) {
            break;  // xkb_keycode_t's largest value would wrap
        }
    }
    return result;
}

std::optional<std::uint32_t> KeymapKeycodes::evdevCodeFor(std::uint32_t keysym) const {
    auto found = codes_.find(keysym);
    if (found == codes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace vnl::kwin
