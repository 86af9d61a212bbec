#pragma once
// The user's desktop as the three programs see it: which application is in
// front, which applications run.
//
// The real backend follows the X display (X11Workspace); tests drive
// FakeWorkspace. A workspace lives on one event loop: call it, and expect its
// handler, on that loop's thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace/AppIdentity.h"
#include "platform/workspace/WindowFrame.h"

namespace vnl::workspace {

class Workspace {
  public:
    using FrontAppHandler = std::function<void(const AppIdentity&)>;

    virtual ~Workspace() = default;

    // False when there is no display to follow (the reason was logged once);
    // then nothing ever comes to the front and nothing runs.
    virtual bool available() const = 0;

    // The application in front now; an empty bundle identifier when no
    // window is active.
    virtual AppIdentity frontApplication() const = 0;

    // Called each time another application comes to the front, with the
    // identity already whole. Replaces the previous handler; an empty one
    // stops the calls.
    virtual void setFrontAppHandler(FrontAppHandler handler) = 0;

    // The user's applications that have windows, one entry per process and
    // application.
    virtual std::vector<AppIdentity> runningApplications() const = 0;

    // The front application's windows with their frames, frontmost first,
    // where the desktop tells them (a Wayland compositor that does);
    // nothing where it does not. On an X display the frames come through
    // accessibility and X11 instead.
    virtual std::optional<std::vector<WindowFrame>> frontWindowFrames() const {
        return std::nullopt;
    }
    // Why a desktop tells no frames and nothing else can, in words for the
    // log; empty where other layers tell them (an X display).
    virtual std::string whyNoWindowFrames() const { return {}; }
};

}  // namespace vnl::workspace
