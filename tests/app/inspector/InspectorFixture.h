/*
 * Starts the application controller against the fake driver port and gives each test the
 * inspector, with helpers to reach the model's controls and to record notifications. SetUp opens
 * and connects the driver before the controller exists and installs the inspector factory before
 * the launch calls run. It then clears the driver, so a test's waits count only its own messages.
 * Recorded vectors and their observations live as long as the fixture.
 */
#pragma once
// The application controller started against the fake driver port, with the
// inspector shown.

#include "app/inspector/InspectorController.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLNotifications.h"
#include "tests/app/shell/EditFixture.h"

namespace vnl::inspector::test {

class InspectorFixture : public shell::test::EditFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(driver.open());
        driver.setConnected(true);
        makeController();
        controller->setInspectorFactory(&InspectorController::makeInspector);
        controller->awakeFromNib();
        controller->windowIsAwake();
        controller->applicationDidFinishLaunching();
        inspector = InspectorController::of(controller->inspectorWindow());
        ASSERT_NE(inspector, nullptr);
        driver.clear();
    }

    app::VNLModelData& model() { return *controller->modelData(); }
    app::VNLControl* control(std::int64_t group, std::int64_t index, std::int64_t layer = 0) {
        // Always keyset 0; the layer defaults to 0, the first layer.
        return model().controlForKeyset(0, layer, group, index);
    }
    // Records the posts of a notification.
    template <shell::NotificationType N>
    std::vector<N>& watch() {
        // The vector is shared so it outlives this call; the lambda holds a raw pointer, which
        // stays valid while posts keeps the vector.
        auto seen = std::make_shared<std::vector<N>>();
        posts.push_back(seen);
        observations.push_back(
            notifications.addObserver<N>([into = seen.get()](const N& n) { into->push_back(n); }));
        return *seen;
    }

    InspectorController* inspector = nullptr;
    std::vector<std::shared_ptr<void>> posts;
    std::vector<shell::NotificationCenter::Observation> observations;
};

}  // namespace vnl::inspector::test
