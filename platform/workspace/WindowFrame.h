#pragma once
// A top-level window's title and frame in screen coordinates (the desktop's
// logical pixels, origin at the top left), as a compositor tells them.

#include <string>

namespace vnl::workspace {

struct WindowFrame {
    std::string title;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

}  // namespace vnl::workspace
