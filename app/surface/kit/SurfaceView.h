#pragma once
// What every kit widget built from a layout shares: the last set-up step after
// all views exist and are connected, following the hardware finish, and one
// action target (the controller's handler, or the radio controller for the
// buttons it groups).

#include <QObject>
#include <functional>

#include "app/surface/kit/HardwareFinish.h"

namespace vnl::surface {

class SurfaceView {
  public:
    using Action = std::function<void(QObject& sender)>;

    SurfaceView() = default;
    virtual ~SurfaceView() = default;
    SurfaceView(const SurfaceView&) = delete;
    SurfaceView& operator=(const SurfaceView&) = delete;

    // Runs once per view, in document order, when the whole layout is built.
    virtual void awakeFromLayout() {}
    virtual void applyFinish(HardwareFinish) {}

    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }

  protected:
    void sendAction(QObject& sender) {
        if (action_) {
            action_(sender);
        }
    }

  private:
    Action action_;
};

}  // namespace vnl::surface
