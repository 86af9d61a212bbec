#pragma once
// The model and its actions with no I/O processor: a driver context with the
// unit's message tables, the product factories and the default model, and
// fakes of the services the actions under test use. A test puts in only the
// services it looks at; every other service is absent (or the context's null
// object), as in a model built before the driver starts.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/plist/Value.h"
#include "platform/runloop/ManualClock.h"

namespace vnl::driver_fakes {

class ServiceBench {
  public:
    ServiceBench() : ServiceBench(Model::Now) {}

    // The control of a keyset at (layer, group, index), which must exist.
    VNL_DriverControl& control(std::uint32_t group, std::uint32_t index, std::uint32_t layer = 0,
                               std::uint32_t keyset = 0) {
        VNL_DriverControl* found = model->ControlAt(keyset, layer, group, index);
        EXPECT_NE(found, nullptr) << "no control " << group << "/" << index;
        return *found;
    }
    // Gives the control a new action made from the dictionary by the
    // product factory; the action, which the control owns.
    VNL_DriverAction* assign(VNL_DriverControl& owner, const plist::Dict& action) {
        owner.SetAction(actionFactory.CreateActionFromArchive(action, &owner));
        return owner.Action();
    }

    runloop::ManualClock clock;
    VNLMasterTimer timer{VNLMasterTimer::kDriverPeriod, nullptr, clock};
    DriverContext context{&timer};
    Tessel_Driver_Constants constants;
    Tessel_DriverStandardControls controlFactory;
    Tessel_DriverStandardActions actionFactory;
    std::unique_ptr<Tessel_DriverModelData> model;

  protected:
    // A bench that puts in services of its own first makes the model after
    // them, as a driver does.
    enum class Model { Now, Later };
    explicit ServiceBench(Model when) {
        context.SetDriverConstants(&constants);
        context.SetControlCreator(&controlFactory);
        context.SetActionCreator(&actionFactory);
        if (when == Model::Now) {
            MakeModel();
        }
    }
    void MakeModel() { model = Tessel_DriverModelData::MakeModelData(context, std::nullopt); }
};

}  // namespace vnl::driver_fakes
