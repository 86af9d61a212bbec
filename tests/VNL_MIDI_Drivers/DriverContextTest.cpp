// The services the context always has: before their owners put them in,
// after they take them out and after an I/O processor goes, a null object of
// the context's own answers (nothing happens, false, the main unit), so that
// a part never finds such a service gone.

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverMouseAction.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorParts.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/plist/Value.h"

namespace driver_context_test {

using vnl::common::ControlGroup;
using vnl::common::Index;
using vnl::events::Point;

constexpr std::uint32_t kTarget = 0x54677431;  // 'Tgt1'
constexpr std::uint32_t kElement = 12;

// One of the context's always-present services: where its accessor points,
// what its null object answers, and that a service put in is handed out
// until null puts the null object back.
struct Slot {
    const char* service;
    const void* (*handed)(const DriverContext&);
    void (*answersNothing)(DriverContext&);
    void (*putInAndTakeOut)(DriverContext&);
};

template <typename Null, auto Get, auto Set>
constexpr Slot MakeSlot(const char* service, void (*answersNothing)(DriverContext&)) {
    return {service, [](const DriverContext& context) -> const void* { return &(context.*Get)(); },
            answersNothing,
            [](DriverContext& context) {
                const void* none = &(context.*Get)();
                // Another null object: a service the context's own is told apart from.
                Null other;
                (context.*Set)(&other);
                EXPECT_EQ(&(context.*Get)(), &other);
                (context.*Set)(nullptr);
                EXPECT_EQ(&(context.*Get)(), none);
            }};
}

const std::array kSlots = {
    MakeSlot<NullEventOutput, &DriverContext::Events, &DriverContext::SetEvents>(
        "event output",
        [](DriverContext& context) {
            context.Events().PostKeystroke(0, 0, true);
            context.Events().PostMouseStartEvent(Point{1, 2}, 0, true);
        }),
    MakeSlot<NullTerminationQueue, &DriverContext::Terminations, &DriverContext::SetTerminations>(
        "termination queue",
        [](DriverContext& context) { context.Terminations().RunTerminator(); }),
    MakeSlot<NullKeysetActivation, &DriverContext::Activation, &DriverContext::SetActivation>(
        "keyset activation",
        [](DriverContext& context) {
            context.Activation().SetHUIMode(true);
            EXPECT_FALSE(context.Activation().IsAplicationRunning("org.example.owner", 0));
        }),
    MakeSlot<NullEditorLink, &DriverContext::Editor, &DriverContext::SetEditor>(
        "editor link",
        [](DriverContext& context) {
            const std::uint8_t bytes[] = {0x90, 0x40, 0x7F};
            EXPECT_FALSE(context.Editor().EditorInFront());
            EXPECT_FALSE(context.Editor().SendToRelay(kTarget, bytes, sizeof bytes));
        }),
    MakeSlot<NullConnectedUnit, &DriverContext::Unit, &DriverContext::SetUnit>(
        "connected unit",
        [](DriverContext& context) {
            const ConnectedUnit& unit = context.Unit();
            EXPECT_EQ(unit.Mode(), StandaloneMode::None);
            EXPECT_FALSE(unit.StandaloneKD() || unit.StandaloneKDW() || unit.StandaloneKDW2() ||
                         unit.StandaloneKy());
            EXPECT_FALSE(unit.KDWVersionAtLeast122());
        }),
    MakeSlot<NullAgentRequests, &DriverContext::Agent, &DriverContext::SetAgent>(
        "agent requests",
        [](DriverContext& context) {
            Point point{3, 4};
            std::int32_t value = 7;
            EXPECT_FALSE(context.Agent().RequestGlobalMouse(point));
            EXPECT_FALSE(context.Agent().RequestValueOfElementWithID(kElement, value));
            EXPECT_FALSE(context.Agent().RequestPressAXButtonWithID(kElement));
            EXPECT_EQ(point, (Point{3, 4}));
            EXPECT_EQ(value, 7);
        }),
    MakeSlot<NullMouseTurn, &DriverContext::Mouse, &DriverContext::SetMouse>(
        "mouse turn",
        [](DriverContext& context) {
            EXPECT_EQ(context.Mouse().CurrentlyActiveMouseAction(), nullptr);
        }),
};

TEST(DriverContextTest, EachServiceAnswersNothingUntilPutInAndAgainOnceTakenOut) {
    for (const Slot& slot : kSlots) {
        SCOPED_TRACE(slot.service);
        DriverContext context;
        slot.answersNothing(context);
        slot.putInAndTakeOut(context);
        slot.answersNothing(context);
    }
}

// The product's processor with an event poster, as it has in a driver.
class ProductProcessor : public TesselIOProcessor {
  public:
    explicit ProductProcessor(DriverContext& context) : TesselIOProcessor(context, nullptr) {
        Parts().SetEventPoster(
            std::make_unique<VNL_EventPoster>(std::make_unique<vnl::events::RecordingEventSink>()));
    }
};

// A click at a screen point (no agent's answer needed) on M key 0 of the
// model; the action, which the control owns.
VNL_DriverMouseAction* AssignClick(DriverContext& context) {
    VNL_DriverControl* key = context.ModelData()->ControlAt(Index(ControlGroup::MKeys), 0);
    vnl::plist::Dict click;
    click.set(vnl::common::VNL_Key_ActionType, std::int64_t{0x103});
    click.set(vnl::common::VNL_Key_Mouse_Op, std::int64_t{VNL_DriverMouseAction::kClick});
    click.set(vnl::common::VNL_Key_LocationType,
              std::int64_t{VNL_DriverMouseAction::kScreenLocation});
    click.set(vnl::common::VNL_Key_Location, std::string("{10, 20}"));
    key->SetAction(context.ActionCreator()->CreateActionFromArchive(click, key));
    return dynamic_cast<VNL_DriverMouseAction*>(key->Action());
}

// The model's actions go with the processor and let go of what they hold as
// they go: they must find the services still there or the null objects, never
// a service already gone.
TEST(DriverContextTest, AfterAProcessorGoesTheContextHandsOutTheNullObjectsAgain) {
    DriverContext context;
    std::vector<const void*> none;
    for (const Slot& slot : kSlots) {
        none.push_back(slot.handed(context));
    }
    {
        ProductProcessor processor(context);
        VNL_DriverMouseAction* click = AssignClick(context);
        ASSERT_NE(click, nullptr);
        // Held down: the gesture is the mouse turn's and waits in the
        // termination queue.
        click->Execute(ControlAxis::First, 1, nullptr);
        ASSERT_EQ(context.Mouse().CurrentlyActiveMouseAction(), click);
    }
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        EXPECT_EQ(kSlots[i].handed(context), none[i]) << kSlots[i].service;
    }
}

TEST(DriverContextTest, AMouseTurnIsTakenOnlyWhereAProcessorRecordsIt) {
    DriverContext context;
    ProductProcessor processor(context);
    VNL_DriverMouseAction* click = AssignClick(context);
    ASSERT_NE(click, nullptr);

    DriverContext alone;
    EXPECT_FALSE(alone.Mouse().TakeTurn(click));
    EXPECT_EQ(alone.Mouse().CurrentlyActiveMouseAction(), nullptr);

    EXPECT_TRUE(context.Mouse().TakeTurn(click));
    EXPECT_EQ(context.Mouse().CurrentlyActiveMouseAction(), click);
    context.Mouse().SetCurrentlyActiveMouseAction(nullptr);
    EXPECT_EQ(context.Mouse().CurrentlyActiveMouseAction(), nullptr);
}

}  // namespace driver_context_test
