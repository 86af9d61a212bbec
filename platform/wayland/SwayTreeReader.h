#pragma once
// Reads sway's answer to GET_TREE (JSON): every window, with its title, its
// app_id (a native window's) or WM_CLASS class (an X window's), process,
// whether it has the focus and shows, and where its content is in the
// output layout (the node's rect moved by its window_rect).
//
// The answer is outside input, read whole or refused: text that is not JSON
// is refused with the reason; nesting deeper than kMaxDepth is refused (the
// reader recurses); strings are cut at kMaxTextBytes, at a character's
// start; windows past kMaxWindows are counted, not kept; a frame without a
// plausible size, or beyond kMaxCoordinate, is left out.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace/AppIdentity.h"
#include "platform/workspace/WindowFrame.h"

namespace vnl::wayland {

class SwayTreeReader {
  public:
    static constexpr std::size_t kMaxWindows = 1024;
    static constexpr std::size_t kMaxTextBytes = 512;
    static constexpr int kMaxDepth = 64;
    static constexpr double kMaxCoordinate = 1 << 20;

    struct Window {
        std::string appId;
        pid_t pid = workspace::kNoProcess;
        bool focused = false;
        bool visible = false;
        // The title and the content's place; no size when sway told none.
        workspace::WindowFrame frame;
    };

    struct Tree {
        std::vector<Window> windows;
        // Windows past kMaxWindows.
        std::size_t skipped = 0;
    };

    // Nothing, with the reason in words, when the text is not one JSON
    // object within the bounds.
    static std::optional<Tree> read(std::string_view json, std::string& whyNot);
};

}  // namespace vnl::wayland
