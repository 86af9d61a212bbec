#include "platform/desktop/DesktopSession.h"

#include <algorithm>
#include <cstdlib>

#include "platform/log/Log.h"
#include "platform/wayland/WaylandConnection.h"

namespace vnl::desktop {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// libwayland reads a relative name under XDG_RUNTIME_DIR; the absolute path
// lets every backend and the log name the same socket.
std::string socketPath(const DesktopSession::Environment& environment) {
    if (environment.waylandDisplay.starts_with('/') || environment.runtimeDir.empty()) {
        return environment.waylandDisplay;
    }
    return environment.runtimeDir + "/" + environment.waylandDisplay;
}

}  // namespace

DesktopSession::Environment DesktopSession::Environment::ofProcess() {
    return {variable("WAYLAND_DISPLAY"), variable("DISPLAY"), variable("XDG_RUNTIME_DIR"),
            variable("XDG_CURRENT_DESKTOP"), variable("SWAYSOCK")};
}

DesktopSession DesktopSession::find(const Environment& environment) {
    DesktopSession session;
    session.environment_ = environment;
    if (environment.waylandDisplay.empty()) {
        return session;
    }
    std::string socket = socketPath(environment);
    std::string whyNot;
    auto connection = wayland::WaylandConnection::connect(socket, whyNot);
    if (!connection) {
        log::info("desktop: WAYLAND_DISPLAY is set but %s; following the X display \"%s\" "
                  "as in an X11 session",
                  whyNot.c_str(), environment.display.c_str());
        return session;
    }
    if (!connection->roundTrip()) {
        const std::string failure =
            connection->alive() ? std::string() : " (" + connection->failure() + ")";
        log::warning("desktop: the compositor at %s did not list its globals within %lld ms%s",
                     socket.c_str(),
                     static_cast<long long>(wayland::WaylandConnection::kRoundTripDeadline.count()),
                     failure.c_str());
        return unanswered(std::move(socket), environment);
    }
    std::vector<std::string> globals;
    for (const auto& global : connection->globals()) {
        globals.push_back(global.interface);
    }
    return wayland(std::move(socket), std::move(globals), environment);
}

DesktopSession DesktopSession::wayland(std::string socket, std::vector<std::string> globals,
                                       Environment environment) {
    DesktopSession session;
    session.kind_ = Kind::Wayland;
    session.environment_ = std::move(environment);
    session.waylandSocket_ = std::move(socket);
    session.globals_ = std::move(globals);
    return session;
}

DesktopSession DesktopSession::unanswered(std::string socket, Environment environment) {
    DesktopSession session = wayland(std::move(socket), {}, std::move(environment));
    session.answered_ = false;
    return session;
}

bool DesktopSession::offers(std::string_view interface) const {
    return std::ranges::find(globals_, interface) != globals_.end();
}

std::string DesktopSession::describe() const {
    std::string desktop =
        environment_.currentDesktop.empty() ? "" : " (" + environment_.currentDesktop + ")";
    if (kind_ == Kind::Wayland) {
        return "the Wayland session at " + waylandSocket_ + desktop;
    }
    return "the X11 session on the display \"" + environment_.display + "\"" + desktop;
}

}  // namespace vnl::desktop
