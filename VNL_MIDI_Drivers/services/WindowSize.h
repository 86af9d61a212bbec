#pragma once

// The size of a window on screen, in pixels, as the agent reports it.
struct WindowSize {
    double width = 0;
    double height = 0;
    bool operator==(const WindowSize&) const = default;
};
