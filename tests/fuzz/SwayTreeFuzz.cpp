// sway's tree as its IPC answers get_tree: whatever the text, the reader
// either refuses it with a reason or keeps within its bounds, and every
// frame it keeps is a plausible one.

#include "platform/wayland/SwayTreeReader.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::wayland::SwayTreeReader;

bool plausible(const vnl::workspace::WindowFrame& frame) {
    constexpr double kMax = SwayTreeReader::kMaxCoordinate;
    return frame.width == 0 ||
           (frame.width > 0 && frame.height > 0 && frame.width <= kMax && frame.height <= kMax &&
            frame.x >= -kMax && frame.x <= kMax && frame.y >= -kMax && frame.y <= kMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    std::string whyNot;
    const auto tree = SwayTreeReader::read(vnl::fuzz::asText(input.rest()), whyNot);
    vnl::fuzz::require(tree.has_value() == whyNot.empty());
    if (!tree) {
        return 0;
    }
    vnl::fuzz::require(tree->windows.size() <= SwayTreeReader::kMaxWindows);
    vnl::fuzz::require(tree->skipped == 0 || tree->windows.size() == SwayTreeReader::kMaxWindows);
    for (const auto& window : tree->windows) {
        vnl::fuzz::require(window.appId.size() <= SwayTreeReader::kMaxTextBytes);
        vnl::fuzz::require(window.frame.title.size() <= SwayTreeReader::kMaxTextBytes);
        vnl::fuzz::require(plausible(window.frame));
    }
    return 0;
}
