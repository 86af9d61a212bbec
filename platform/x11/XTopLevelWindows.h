#pragma once
// Top-level X windows for the accessibility layer: finds an application's
// top-level X window by process id and title, reads its frame and brings it
// to the front. AT-SPI has no operation to raise a window, and some toolkits
// give it no screen position.
//
// The display is opened at the first use; without one every call fails.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/events/Point.h"

namespace vnl::x11 {

class XDisplayConnection;

class XTopLevelWindows {
  public:
    using WindowId = unsigned long;

    struct Size {
        double width = 0;
        double height = 0;
    };
    struct Frame {
        events::Point position;
        Size size;
    };

    // An empty name means $DISPLAY.
    explicit XTopLevelWindows(std::string displayName = {});
    ~XTopLevelWindows();
    XTopLevelWindows(const XTopLevelWindows&) = delete;
    XTopLevelWindows& operator=(const XTopLevelWindows&) = delete;

    // The first viewable client window of that process with exactly that
    // title: one the window manager lists, else one found at any depth under
    // the root within the search's bounds (a warning names what they left).
    std::optional<WindowId> find(pid_t pid, std::string_view title);
    std::optional<Frame> frame(WindowId window);
    // Asks the window manager to activate the window; without one, raises it
    // and gives it the input focus directly.
    bool raise(WindowId window);

  private:
    bool connected();

    std::string displayName_;
    std::unique_ptr<XDisplayConnection> connection_;
};

}  // namespace vnl::x11
