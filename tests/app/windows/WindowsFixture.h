#pragma once
// The application's controller offscreen (see the shell's fixture) with its
// surface and the main window loaded as the application loads it. The fixture
// layouts folder is searched too, for windows made only for tests.

#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/resources/AppInfo.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/LayerSelectMatrix.h"
#include "app/windows/TesselMainWindow.h"
#include "app/windows/TesselSurfaceController.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/support/SourcePaths.h"

namespace vnl::surface::test {

// The application's controller with the installer replaced by a counter.
class SurfaceTestController : public TesselSurfaceController {
  public:
    using TesselSurfaceController::TesselSurfaceController;
    int installChecks = 0;

  protected:
    void startInstall(const shell::ProductNames&, bool) override { ++installChecks; }
};

class WindowsFixture : public shell::test::ShellFixture {
  protected:
    ~WindowsFixture() override {
        main.reset();
        controller.reset();
    }

    // The controller, its surface and the main window, started as the
    // application starts them, with the driver connected; with the
    // inspector when a factory is given.
    void startWithMainWindow(shell::VNLController::InspectorFactory inspector = {}) {
        ASSERT_TRUE(driver.open());
        driver.setConnected(true);
        controller = std::make_unique<SurfaceTestController>(
            shell::ShellContext{loop, timers, *defaults, notifications}, app::AppInfo::dictionary(),
            QStringList{QString::fromStdString(
                test_support::sourcePath("tests/fixtures/surface/layouts"))});
        if (inspector) {
            controller->setInspectorFactory(std::move(inspector));
        }
        main = std::make_unique<TesselMainWindow>(*controller, controller->surface());
        ASSERT_TRUE(main->load());
        controller->applicationDidFinishLaunching();
        main->window()->show();
        QCoreApplication::processEvents();
    }

    template <class T>
    T& outlet(const std::string& name) {
        T* found = main->outlet<T>(name);
        if (!found) {
            throw std::logic_error("no outlet " + name);
        }
        return *found;
    }

    // The control matrix of an on-screen group in a window (the main one by default).
    CellMatrix& matrix(std::int64_t group) { return matrixIn(*main->window(), group); }
    static CellMatrix& matrixIn(PictureWindow& window, std::int64_t group) {
        for (SurfaceView* view : window.views()) {
            auto* found = dynamic_cast<CellMatrix*>(view);
            if (found && found->tag() == group && !dynamic_cast<LayerSelectMatrix*>(found)) {
                return *found;
            }
        }
        throw std::logic_error("no matrix of group " + std::to_string(group));
    }

    // The on-screen group whose matrix has a lit cell, and that cell, if any.
    std::vector<std::pair<std::int64_t, std::int64_t>> litCells() {
        std::vector<std::pair<std::int64_t, std::int64_t>> lit;
        for (SurfaceView* view : main->window()->views()) {
            const auto* found = dynamic_cast<CellMatrix*>(view);
            if (!found || dynamic_cast<const LayerSelectMatrix*>(found)) {
                continue;
            }
            for (std::size_t i = 0; i < found->cellCount(); ++i) {
                if (found->cellAtIndex(i)->state()) {
                    lit.emplace_back(found->tag(), found->cellAtIndex(i)->tag());
                }
            }
        }
        return lit;
    }

    // In place of the shell fixture's controller, which stays empty.
    std::unique_ptr<SurfaceTestController> controller;
    std::unique_ptr<TesselMainWindow> main;
};

}  // namespace vnl::surface::test
