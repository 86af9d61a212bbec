#pragma once
// The application window under the pointer, for capturing a mouse position
// over another application: the pointer's place on the screen, the
// application's top-level window there (its title, frame and who the
// application is). X11 coordinates: origin at the top left of the screen.
//
// The display is opened at the first use; without one every call fails.

#include <memory>
#include <optional>
#include <string>

#include "platform/workspace/AppIdentity.h"

namespace vnl::workspace {
class DesktopEntryIndex;
}

namespace vnl::x11 {

class XDisplayConnection;

class WindowUnderPointer {
  public:
    // Window managers put a client window inside a frame or two; a deeper
    // window tree is not followed further.
    static constexpr int kMaxDepth = 8;

    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Window {
        workspace::AppIdentity application;
        std::string title;
        Point position;  // the top-left corner
        int width = 0;
        int height = 0;
    };

    explicit WindowUnderPointer(const workspace::DesktopEntryIndex& entries, std::string displayName = {});
    virtual ~WindowUnderPointer();
    WindowUnderPointer(const WindowUnderPointer&) = delete;
    WindowUnderPointer& operator=(const WindowUnderPointer&) = delete;

    virtual std::optional<Point> pointer();
    // The client window under the pointer; none over the desktop, for a
    // window without size, or without a display.
    virtual std::optional<Window> windowUnderPointer();

  private:
    bool connected();

    const workspace::DesktopEntryIndex& entries_;
    std::string displayName_;
    std::unique_ptr<XDisplayConnection> connection_;
};

}  // namespace vnl::x11
