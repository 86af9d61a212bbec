#pragma once
// The accessibility layer over AT-SPI (libatspi): the applications of the
// desktop session, their windows and elements.
//
// Make it, use it and destroy it on one thread, which then is the only one
// that may call libatspi in this process. Applications built with Qt expose
// their elements only when started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
// (or when a screen reader has switched accessibility on).

#include <memory>
#include <string>

#include "platform/ax/Accessibility.h"

namespace vnl::x11 {
class XTopLevelWindows;
}

namespace vnl::ax {

class AtspiSession;

class AtspiAccessibility : public Accessibility {
  public:
    // nullptr when the accessibility bus cannot be reached (logged). The X
    // display (for raising windows) is opened at first use; an empty name
    // means $DISPLAY.
    static std::unique_ptr<AtspiAccessibility> open(std::string displayName = {});
    ~AtspiAccessibility() override;

    std::optional<ElementList> windows(pid_t pid) override;
    void setDeadline(std::optional<TimePoint> deadline) override;
    std::optional<TimePoint> deadline() const override;
    std::unique_ptr<Observation> observe(pid_t pid, std::function<void()> changed) override;
    void deliverChanges() override;

  private:
    class AtspiObservation;
    AtspiAccessibility(std::shared_ptr<AtspiSession> session,
                       std::shared_ptr<x11::XTopLevelWindows> x11);

    std::shared_ptr<AtspiSession> session_;
    std::shared_ptr<x11::XTopLevelWindows> x11_;
};

}  // namespace vnl::ax
