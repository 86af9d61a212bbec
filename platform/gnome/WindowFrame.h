#pragma once
// A window's frame in global screen pixels: its top left corner and its size,
// as the compositor tells it.

namespace vnl::gnome {

struct WindowFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowFrame&) const = default;
};

}  // namespace vnl::gnome
