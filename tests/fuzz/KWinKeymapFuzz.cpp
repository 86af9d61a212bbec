// Keymaps as a compositor hands them to the events layer: whatever the text,
// reading it either refuses it or maps keysyms to evdev codes, never more
// keys than xkbcommon allows, and every way it finds to type a keysym presses
// keys of that keymap, a level key or lock at most once.

#include <algorithm>

#include "platform/kwin/KeymapKeycodes.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// xkb key codes are at most 0xffffffff; less the offset of 8.
constexpr std::uint32_t kHighestCode = 0xffffffffu - 8;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kControlL = 0xffe3;

bool pressesOnlyKeysOf(const vnl::kwin::KeymapKeycodes& keymap,
                       const vnl::kwin::KeymapKeycodes::Stroke& stroke) {
    const auto keys = keymap.keys();
    auto known = [&](std::uint32_t code) { return std::ranges::binary_search(keys, code); };
    auto once = [](std::vector<std::uint32_t> codes) {
        std::ranges::sort(codes);
        return std::ranges::adjacent_find(codes) == codes.end();
    };
    return known(stroke.code) && std::ranges::all_of(stroke.levelKeys, known) &&
           std::ranges::all_of(stroke.lockKeys, known) && once(stroke.levelKeys) &&
           once(stroke.lockKeys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto keymap = vnl::kwin::KeymapKeycodes::parse(text);
    if (!keymap) {
        return 0;
    }
    vnl::fuzz::require(size <= vnl::kwin::KeymapKeycodes::kMaxKeymapBytes);
    const std::uint32_t held[] = {kShiftL, kControlL};
    for (std::uint32_t keysym : {0x61u, 0x41u, 0x2fu, 0xffb1u, 0xffe1u, 0xff0du}) {
        if (auto code = keymap->evdevCodeFor(keysym)) {
            vnl::fuzz::require(*code <= kHighestCode);
        }
        for (auto locks : {std::optional<vnl::kwin::KeymapKeycodes::Locks>{},
                           std::optional(vnl::kwin::KeymapKeycodes::Locks{})}) {
            if (auto stroke = keymap->strokeFor(keysym, held, locks)) {
                vnl::fuzz::require(pressesOnlyKeysOf(*keymap, *stroke));
                vnl::fuzz::require(locks || stroke->lockKeys.empty());
            }
        }
    }
    return 0;
}
