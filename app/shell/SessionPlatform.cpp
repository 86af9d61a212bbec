/*
 * Chooses Qt's platform plugin from the session's environment before the application object
 * exists, and later reports which platform Qt actually took. choose() reads QT_QPA_PLATFORM,
 * WAYLAND_DISPLAY and DISPLAY. When no platform was chosen but both displays are set, it makes
 * QT_QPA_PLATFORM try X11 before Wayland. tell(), placesWindows() and throughXWayland() ask
 * QGuiApplication for its platform name, so they need the application object to exist.
 */
#include "app/shell/SessionPlatform.h"

#include <stdlib.h>

#include <QGuiApplication>

#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";
// X11 first; Qt takes the next where the X display cannot be reached.
constexpr char kXWaylandFirst[] = "xcb;wayland";

// An unset variable and an empty one both come back empty, so the callers treat them alike.
std::string_view variable(const char* name) {
    const char* value = ::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

std::optional<std::string> SessionPlatform::platformsFor(const Session& session) {
    // With QT_QPA_PLATFORM unset and both WAYLAND_DISPLAY and DISPLAY set, this gives the
    // X11-first list. A user's choice, or a missing Wayland or X display, leaves Qt's own default.
    if (!session.chosen.empty() || session.wayland.empty() || session.display.empty()) {
        return std::nullopt;
    }
    return kXWaylandFirst;
}

void SessionPlatform::choose() {
    const auto platforms = platformsFor(
        {variable(kPlatformVariable), variable("WAYLAND_DISPLAY"), variable("DISPLAY")});
    // The overwrite flag is 1, but platformsFor already returned none when a platform was set, so
    // a user's choice survives.
    if (platforms) {
        ::setenv(kPlatformVariable, platforms->c_str(), 1);
    }
}

void SessionPlatform::tell() {
    // Off a Wayland session there is nothing to report.
    if (variable("WAYLAND_DISPLAY").empty()) {
        return;
    }
    if (onWayland()) {
        log::info("Wayland session: TesselQV runs on Wayland, where the compositor places its "
                  "windows and tells no one where they stand: the places stored for them stay "
                  "as they are (with XWayland, a DISPLAY, it runs there)");
    } else {
        log::info("Wayland session: TesselQV runs on X11 through XWayland (display %s), so that "
                  "its windows are placed and followed as on an X11 session (QT_QPA_PLATFORM "
                  "chooses another platform)",
                  std::string(variable("DISPLAY")).c_str());
    }
}

bool SessionPlatform::placesWindows() {
    return !onWayland();
}

bool SessionPlatform::throughXWayland() {
    // This is true only when Qt took a platform other than Wayland while WAYLAND_DISPLAY is set.
    return !onWayland() && !variable("WAYLAND_DISPLAY").empty();
}

}  // namespace vnl::shell
