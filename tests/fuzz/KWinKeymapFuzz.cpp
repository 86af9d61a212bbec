// Keymaps as a compositor hands them to the events layer: whatever the text,
// reading it either refuses it or maps keysyms to evdev codes, never more
// keys than xkbcommon allows.

#include "platform/kwin/KeymapKeycodes.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto keymap = vnl::kwin::KeymapKeycodes::parse(text);
    if (!keymap) {
        return 0;
    }
    vnl::fuzz::require(size <= vnl::kwin::KeymapKeycodes::kMaxKeymapBytes);
    for (std::uint32_t keysym : {0x61u, 0xffe1u, 0xff0du}) {
        if (auto code = keymap->evdevCodeFor(keysym)) {
            // xkb key codes are at most 0xffffffff; less the offset of 8.
            vnl::fuzz::require(*code <= 0xffffffffu - 8);
        }
    }
    return 0;
}
