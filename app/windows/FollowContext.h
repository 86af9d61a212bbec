#pragma once
// What the surface's widgets follow: the application's notifications, the
// controller that posts them (its selection is read when they arrive) and the
// model as the selected keyset and layer show it. It outlives every window.

#include "app/windows/SurfaceModel.h"

namespace vnl::shell {
class NotificationCenter;
class VNLController;
}  // namespace vnl::shell

namespace vnl::surface {

struct FollowContext {
    shell::NotificationCenter& notifications;
    const shell::VNLController& controller;
    const SurfaceModel& model;
};

}  // namespace vnl::surface
