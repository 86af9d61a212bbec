#pragma once
// One window as our GNOME Shell extension describes it.

#include <optional>
#include <string>

#include "platform/gnome/WindowFrame.h"
#include "platform/workspace/WindowHints.h"

namespace vnl::gnome {

struct ShellWindow {
    // What identifies its application; `present` is false for the empty
    // record the extension sends when no window has the focus.
    workspace::WindowHints hints;
    std::string title;
    std::optional<WindowFrame> frame;
    bool operator==(const ShellWindow&) const = default;
};

}  // namespace vnl::gnome
