#include "platform/gnome/ShellWindowReader.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace vnl::gnome {
namespace {

constexpr std::string_view kDesktopSuffix = ".desktop";

// Reads the variant's string when it holds one of acceptable length.
bool readText(sd_bus_message* message, std::string& into) {
    const char* value = nullptr;
    if (sd_bus_message_read(message, "v", "s", &value) < 0) {
        return false;
    }
    std::string_view text(value);
    if (text.size() > ShellWindowReader::kMaxTextBytes) {
        return true;
    }
    into = text;
    return true;
}

bool readPid(sd_bus_message* message, pid_t& into) {
    std::int32_t pid = 0;
    if (sd_bus_message_read(message, "v", "i", &pid) < 0) {
        return false;
    }
    into = pid > 0 ? static_cast<pid_t>(pid) : workspace::kNoProcess;
    return true;
}

bool plausible(int coordinate) {
    return std::abs(coordinate) <= ShellWindowReader::kMaxCoordinate;
}

bool readFlag(sd_bus_message* message, bool& into) {
    int flag = 0;
    if (sd_bus_message_read(message, "v", "b", &flag) < 0) {
        return false;
    }
    into = flag != 0;
    return true;
}

bool readFrame(sd_bus_message* message, std::optional<WindowFrame>& into) {
    WindowFrame frame;
    if (sd_bus_message_read(message, "v", "(iiii)", &frame.x, &frame.y, &frame.width,
                            &frame.height) < 0) {
        return false;
    }
    if (frame.width > 0 && frame.height > 0 && plausible(frame.x) && plausible(frame.y) &&
        frame.width <= ShellWindowReader::kMaxCoordinate &&
        frame.height <= ShellWindowReader::kMaxCoordinate) {
        into = frame;
    }
    return true;
}

// The shell's ids name the entry's file.
std::string entryId(std::string id) {
    if (id.ends_with(kDesktopSuffix)) {
        id.resize(id.size() - kDesktopSuffix.size());
    }
    return id;
}

// False when the value is not of the type its name asks for: the caller skips it.
bool readValue(sd_bus_message* message, std::string_view name, ShellWindow& window,
               std::string& desktopId, std::string& sandboxedId, bool& wayland) {
    workspace::WindowHints& hints = window.hints;
    if (name == "desktop-id") {
        return readText(message, desktopId);
    }
    if (name == "sandboxed-app-id") {
        return readText(message, sandboxedId);
    }
    if (name == "gtk-application-id") {
        return readText(message, hints.gtkApplicationId);
    }
    if (name == "wm-class") {
        return readText(message, hints.wmClassClass);
    }
    if (name == "wm-class-instance") {
        return readText(message, hints.wmClassInstance);
    }
    if (name == "title") {
        return readText(message, window.title);
    }
    if (name == "pid") {
        return readPid(message, hints.pid);
    }
    if (name == "frame") {
        return readFrame(message, window.frame);
    }
    if (name == "wayland") {
        return readFlag(message, wayland);
    }
    return false;
}

// One dictionary entry; false when the message holds none there.
bool readEntry(sd_bus_message* message, ShellWindow& window, std::string& desktopId,
               std::string& sandboxedId, bool& wayland) {
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") <= 0) {
        return false;
    }
    const char* name = nullptr;
    if (sd_bus_message_read(message, "s", &name) < 0) {
        return false;
    }
    window.hints.present = true;
    if (!readValue(message, name, window, desktopId, sandboxedId, wayland) &&
        sd_bus_message_skip(message, "v") < 0) {
        return false;
    }
    return sd_bus_message_exit_container(message) >= 0;
}

}  // namespace

std::optional<ShellWindow> ShellWindowReader::readWindow(sd_bus_message* message) {
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") <= 0) {
        return std::nullopt;
    }
    ShellWindow window;
    std::string desktopId;
    std::string sandboxedId;
    bool wayland = false;
    while (sd_bus_message_at_end(message, false) == 0) {
        if (!readEntry(message, window, desktopId, sandboxedId, wayland)) {
            return std::nullopt;
        }
    }
    if (sd_bus_message_exit_container(message) < 0) {
        return std::nullopt;
    }
    // A sandboxed application's id is its entry's; the shell's match says the
    // same where it found one.
    window.hints.desktopEntryId = entryId(desktopId.empty() ? sandboxedId : desktopId);
    // Mutter gives a native window's app_id as its class.
    if (wayland) {
        window.hints.appId = std::exchange(window.hints.wmClassClass, {});
        window.hints.wmClassInstance.clear();
    }
    return window;
}

std::optional<std::vector<ShellWindow>> ShellWindowReader::readWindows(sd_bus_message* message,
                                                                       std::size_t& skipped) {
    skipped = 0;
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "a{sv}") <= 0) {
        return std::nullopt;
    }
    std::vector<ShellWindow> windows;
    while (sd_bus_message_at_end(message, false) == 0) {
        if (windows.size() == kMaxWindows) {
            if (sd_bus_message_skip(message, "a{sv}") < 0) {
                return std::nullopt;
            }
            ++skipped;
            continue;
        }
        auto window = readWindow(message);
        if (!window) {
            return std::nullopt;
        }
        windows.push_back(std::move(*window));
    }
    if (sd_bus_message_exit_container(message) < 0) {
        return std::nullopt;
    }
    return windows;
}

}  // namespace vnl::gnome
