#pragma once
// The product controller offscreen for the shell's windows: one offscreen
// application for the program (at scale 1, for pictures), the controller's
// timers on test time, and its preferences in private XDG folders per test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/model/TesselModelData.h"
#include "app/shell/NotificationCenter.h"
#include "app/shell/QtRunLoop.h"
#include "app/shell/TesselController.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/ManualScheduler.h"
#include "tests/app/surface/kit/ScreenReference.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"
#include "tests/support/PrivateXdgFolders.h"

namespace vnl::shell::test {

// The product controller without the installer.
class PanelsController : public TesselController {
  public:
    using TesselController::TesselController;

  protected:
    void startInstall(const ProductNames&, bool) override {}
};

class PanelsFixture : public ::testing::Test {
  protected:
    PanelsFixture() : loop(QCoreApplication::instance()) {}

    // The controller with its model loaded from the (empty) preferences.
    void start() {
        controller = std::make_unique<PanelsController>(
            ShellContext{loop, timers, *defaults, notifications});
        controller->awakeFromNib();
    }

    app::TesselModelData& model() const { return *controller->tesselModel(); }

    test_support::PrivateXdgFolders folders;
    runloop::ManualClock clock;
    runloop::ManualScheduler timers{clock};
    QtRunLoop loop;
    std::unique_ptr<prefs::FileDomain> defaults =
        prefs::FileDomain::open(TesselController::kPreferencesDomain);
    NotificationCenter notifications;
    std::unique_ptr<PanelsController> controller;
};

}  // namespace vnl::shell::test
