#pragma once
// Reads the window records our GNOME Shell extension sends: a dictionary of
// named values (a{sv}) per window. Whatever process owns the extension's
// name writes these, so nothing in them is trusted: unknown names and values
// of another type are skipped, text longer than kMaxTextBytes and frames
// outside the plausible are left out, and a list stops at kMaxWindows.

#include <systemd/sd-bus.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/gnome/ShellWindow.h"

namespace vnl::gnome {

class ShellWindowReader {
  public:
    static constexpr std::size_t kMaxTextBytes = 1024;
    static constexpr std::size_t kMaxWindows = 1000;
    static constexpr int kMaxCoordinate = 1 << 20;

    // One record at the message's read position; nothing when the message
    // holds none there.
    static std::optional<ShellWindow> readWindow(sd_bus_message* message);

    // A list of records (aa{sv}); nothing when the message holds none.
    // `skipped` counts the records past kMaxWindows.
    static std::optional<std::vector<ShellWindow>> readWindows(sd_bus_message* message,
                                                               std::size_t& skipped);
};

}  // namespace vnl::gnome
