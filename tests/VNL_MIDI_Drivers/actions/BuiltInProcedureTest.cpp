// Built-in procedures against the fake agent on real ports and the recording
// event sink: for each family, what a command does with the agent's answers
// (exact events and messages to the agent), and that nothing is posted when
// the agent does not answer.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/actions/AgentActionFixture.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/fake_agent/FakeAgent.h"

namespace vnl::action_tests {
namespace {

using common::ControlGroup;
using common::Index;
using fixtures::FakeAgent;
using Events = std::vector<Event>;
namespace message = common::message;

constexpr std::uint32_t kTransportJog = 5;
constexpr std::uint32_t kTransportShuttle = 6;
constexpr Point kPointer{640, 360};

// Builds a built-in action dictionary from an action-type code (0x101 for buttons, 0x201 for
// knobs, 0x301 for trackballs, 0x401 or 0x501 for transport controls in these tests), command mode
// 1 and the procedure number. Each test passes the result to `on` to assign it to a control.
plist::Dict BuiltIn(std::int64_t code, std::int64_t procedure) {
    plist::Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_BuiltInCommandMode, std::int64_t{1});
    d.set(keys::VNL_Key_BuiltInCommandProc, procedure);
    return d;
}

Event Move(Point p) {
    return Event::mouse(Kind::MouseMove, p, 0);
}
Event Down(Point p) {
    return Event::mouse(Kind::MouseDown, p, 0);
}
Event Drag(Point p) {
    return Event::mouse(Kind::MouseDrag, p, 0);
}
Event Up(Point p) {
    return Event::mouse(Kind::MouseUp, p, 0);
}
// Only the move and the press. The matching `Up` arrives when the control is released, so
// expectations for a press and for a release are checked separately.
Events Click(Point p) {
    return {Move(p), Down(p)};
}
// The end of a gesture that returns the pointer: the button goes up where the
// drag has got to, then the pointer moves back unpressed.
Events LetGoAndReturn(Point p) {
    return {Up(p), Move(kPointer)};
}
// Only the horizontal amount varies in these tests. The first argument is always 0.
Event Scroll(std::int32_t horizontal) {
    return Event::wheel(0, horizontal);
}
// A key press and its release, both without modifier flags. Used where a procedure taps a key
// rather than holding it.
Events Tap(std::uint16_t key) {
    return {Event::key(true, key, 0), Event::key(false, key, 0)};
}
Event KeyDown(std::uint16_t key, events::ModifierFlags flags = 0) {
    return Event::key(true, key, flags);
}
Event KeyUp(std::uint16_t key) {
    return Event::key(false, key, 0);
}

// A one-way message to the agent: its code and its 32-bit fields.
using Sent = std::pair<std::uint32_t, std::vector<std::uint32_t>>;

// Final Cut Pro X's colour board as the agent sees it.
FakeAgent::Element Valued(std::int32_t value) {
    // An element carrying only a value. Tab elements use 1 for the shown tab and 0 for the others.
    FakeAgent::Element e;
    e.value = value;
    return e;
}
// An element carrying only a position. Clicks on such an element land 17 right and 17 below it in
// these tests: (500, 550) is clicked at (517, 567) and (10, 20) at (27, 37).
FakeAgent::Element At(std::int32_t x, std::int32_t y) {
    FakeAgent::Element e;
    e.position = FakeAgent::Position{x, y};
    return e;
}
// Tab `shown` of an editor before 10.3 whose tab elements are `tabs`; the
// tabs' parent at (300, 400): the board's origin is (320, 508), its centre
// line 609.
void BoardBefore10_3(FakeAgent& agent, std::array<std::uint32_t, 3> tabs, std::uint32_t shown) {
    for (std::uint32_t tab = 0; tab < tabs.size(); ++tab) {
        // Only `tabs[shown]` gets value 1. Every tab shares the parent position, which is where
        // the board origin comes from.
        FakeAgent::Element e = Valued(tab == shown ? 1 : 0);
        e.parentPosition = FakeAgent::Position{300, 400};
        agent.setElement(tabs[tab], e);
    }
}
constexpr Point kBoardOrigin{320, 508};
constexpr double kCentreLine = 609;
void BoardVersion0(FakeAgent& agent, std::uint32_t shown) {
    BoardBefore10_3(agent, {83, 77, 65}, shown);
}
void BoardVersion1(FakeAgent& agent, std::uint32_t shown) {
    BoardBefore10_3(agent, {84, 79, 65}, shown);
}
// 10.3: the tab radio group at (200, 300) as the agent reports it.
void BoardVersion2(FakeAgent& agent, std::uint32_t shown) {
    // The inset is subtracted so that the agent reports the group at (200, 300). From that
    // position the calculator puts the board origin at (185, 357) and its centre line at 459, as
    // the last test checks.
    FakeAgent::Element group = At(200 - FakeAgent::kElementInset, 300 - FakeAgent::kElementInset);
    // One flag per tab, with only the shown tab's flag true. This is how 10.3 reports the selected
    // tab instead of per-tab values.
    group.radioChildren = std::vector<bool>{shown == 0, shown == 1, shown == 2};
    agent.setElement(VNL_Driver_FCPX_ColorBoardPointCalculator::kTabRadioGroup, group);
}

// The pointer and windows are set before the base SetUp runs. Everything the driver asks the agent
// for is therefore in place from the start.
class BuiltInProcedureTest : public AgentActionFixture {
  protected:
    void SetUp() override {
        agent.setPointer({640, 360});
        // The Viewer's 322x268 is a measured size, and its corner (100, 200) is where procedure 4
        // clicks. The Color window's width of 682 scales the secondaries points, for example 682 ×
        // 0.2422 ≈ 165.18.
        agent.setWindows({{"Browser", 0, 22, 300, 200},
                          {"Viewer: Clip 1", 100, 200, 322, 268},
                          {"Color: Clip 1", 0, 22, 682, 718}});
        AgentActionFixture::SetUp();
    }

    VNL_DriverAction* on(ControlGroup group, std::uint32_t index, const plist::Dict& action,
                         std::uint32_t keyset = 0) {
        // The assignment runs through `onLoop`, and the assigned action is returned for `execute`
        // and `Activate`.
        return onLoop([&] { return assign(control(Index(group), index, 0, keyset), action); });
    }
    void setPage(std::uint32_t page) {
        // The reference `dynamic_cast` throws `std::bad_cast` if keyset 0 is not a
        // `Tessel_DriverKeyset`. Procedures that choose a point by page read this page, and it
        // persists from one case to the next.
        dynamic_cast<Tessel_DriverKeyset&>(*model->KeysetAt(0)).SetCurrentMainUnitPage(page);
    }
    // A keyset of an application (signature, bundle) after keyset 0: its index.
    std::uint32_t addKeyset(const std::string& signature, const std::string& bundle) {
        // The index is read in the same loop run as the addition, so it names the keyset just
        // appended. Each call adds another keyset, so the count keeps growing across cases.
        return onLoop([&] {
            model->AddKeyset(model->CreateKeysetFromArchive(
                driver_tests::archive::KeysetEntry("App", signature, bundle)));
            return model->NumKeysets() - 1;
        });
    }

    // The one-way messages the agent has, once there are `count` of them.
    std::vector<Sent> oneWay(std::size_t count) {
        // Only these codes are collected. Queries the calculator sends and waits on are skipped,
        // so expectations list only commands.
        static const std::set<std::uint32_t> kOneWay{
            message::kSetElementIntAsString, message::kSetRadioGroupValue, message::kPressButton,
            message::kBuildElementPath, message::kStopObserving};
        std::vector<Sent> sent;
        // Polls until `count` messages have arrived, waiting up to 3 s. A count of zero is met by
        // any list, so it is given only a short 50 ms bound.
        test::eventually(
            [&] {
                // Each poll rebuilds the list from everything received. Without the clear,
                // messages would be counted once per poll.
                sent.clear();
                for (const FakeAgent::Message& m : agent.received()) {
                    if (!kOneWay.contains(m.code)) {
                        continue;
                    }
                    // The payload is split into 32-bit fields copied in host byte order, and bytes
                    // past a multiple of four are dropped. The empty check keeps `memcpy` from
                    // being given an empty vector's data pointer.
                    std::vector<std::uint32_t> fields(m.payload.size() / 4);
                    if (!fields.empty()) {
                        std::memcpy(fields.data(), m.payload.data(), fields.size() * 4);
                    }
                    sent.emplace_back(m.code, fields);
                }
                // The test is "at least", so extra messages still end up in the result and make
                // the caller's exact comparison fail.
                return sent.size() >= count;
            },
            std::chrono::milliseconds(count == 0 ? 50 : 3000));
        return sent;
    }
    bool unitReceivedText(const std::string& text) const {
        // Each block the driver sent to the unit is searched on its own, so a text split across
        // two blocks is not found.
        for (const Bytes& bytes : io.toUnit) {
            if (std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// An empty `press` or `release` means nothing is posted at that moment. The version is passed to
// `SetFCPXVersion` and the page to `setPage`.
struct PressCase {
    const char* what;
    std::int64_t procedure;
    std::uint32_t version;
    std::uint32_t page;
    std::function<void(FakeAgent&)> scene;
    Events press;
    Events release;
};

TEST_F(BuiltInProcedureTest, AButtonClicksWhereItsProcedureSays) {
    // Worked examples. Procedure 531 on version 1 with tab 0 clicks (665, 489), which is the board
    // origin plus (345, -19). The timecode element at (700, 50) is clicked at (757, 63). Procedure
    // 529 drags from (517, 567) to (588.79, 609).
    const PressCase cases[] = {
        {"viewer control without a point: the window's corner",
         4,
         0,
         1,
         {},
         Click({100, 200}),
         {Up({100, 200})}},
        {"colour-correction point", 11, 0, 1, {}, Click({191, 375}), {Up({191, 375})}},
        {"secondaries on their page",
         256,
         0,
         2,
         {},
         Click({682.0 * 0.2422f, 70}),
         {Up({682.0 * 0.2422f, 70})}},
        {"secondaries off their page", 256, 0, 3, {}, {}, {}},
        {"secondaries point chosen by the page",
         292,
         0,
         5,
         {},
         Click({682.0 * 0.89f, 472}),
         {Up({682.0 * 0.89f, 472})}},
        {"no point on the page", 292, 0, 3, {}, {}, {}},
        {"puck dragged home",
         529,
         0,
         1,
         [](FakeAgent& a) {
             BoardVersion0(a, 2);
             a.setElement(493, At(500, 550));
         },
         Click({517, 567}),
         {Drag({kBoardOrigin.x + 268.79, kCentreLine}),
          Up({kBoardOrigin.x + 268.79, kCentreLine})}},
        {"puck of another tab", 529, 0, 1, [](FakeAgent& a) { BoardVersion0(a, 0); }, {}, {}},
        {"board reset button",
         531,
         1,
         1,
         [](FakeAgent& a) { BoardVersion1(a, 0); },
         Click({665, 489}),
         {Up({665, 489})}},
        {"timecode field from 10.3",
         0x2C0,
         2,
         1,
         [](FakeAgent& a) { a.setElement(31, At(700, 50)); },
         Click({757, 63}),
         {Up({757, 63})}},
        {"unknown number", 100, 0, 1, {}, {}, {}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Version and page persist between cases, so each case sets both before its scene and its
        // action.
        io.Services().Procedures().SetFCPXVersion(c.version);
        setPage(c.page);
        if (c.scene) {
            c.scene(agent);
        }
        // Every case assigns to the same control, M key 0 of keyset 0.
        VNL_DriverAction* button = on(ControlGroup::MKeys, 0, BuiltIn(0x101, c.procedure));
        execute(button, 1);
        EXPECT_EQ(takeEvents(), c.press);
        execute(button, 0);
        EXPECT_EQ(takeEvents(), c.release);
        // No mouse action may remain after the release. Otherwise the next case's gesture would be
        // blocked, as `OnlyOneGestureRunsAtATime` shows.
        EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
    }
}

struct AgentCase {
    const char* what;
    std::int64_t procedure;
    std::uint32_t version;
    std::function<void(FakeAgent&)> scene;
    std::vector<Sent> sent;
};

TEST_F(BuiltInProcedureTest, ButtonsThatWorkThroughTheAgentPostNothing) {
    // These procedures act through messages to the agent alone. The cases fix each message's code,
    // its fields and their order, and no events may be posted.
    const AgentCase cases[] = {
        {"tab 1 from 10.3: the radio group",
         521,
         2,
         {},
         {{message::kSetRadioGroupValue, {128, 1}}}},
        {"tab 1 of 10.2: its element pressed", 521, 1, {}, {{message::kPressButton, {79}}}},
        {"timecode field before 10.3: pressed", 0x2C0, 1, {}, {{message::kPressButton, {318}}}},
        {"puck home from 10.3: its fields set at the release",
         524,
         2,
         [](FakeAgent& a) { BoardVersion2(a, 0); },
         {{message::kSetElementIntAsString, {84, 0}},
          {message::kSetElementIntAsString, {110, 215}}}},
        {"puck home from 10.3 on tab 2: the edit field only",
         528,
         2,
         [](FakeAgent& a) { BoardVersion2(a, 2); },
         {{message::kSetElementIntAsString, {28, 0}}}},
    };
    for (const AgentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages from earlier cases are cleared so that `oneWay` sees only this case's messages.
        agent.clearReceived();
        io.Services().Procedures().SetFCPXVersion(c.version);
        if (c.scene) {
            c.scene(agent);
        }
        VNL_DriverAction* button = on(ControlGroup::MKeys, 0, BuiltIn(0x101, c.procedure));
        execute(button, 1);
        execute(button, 0);
        // `oneWay` waits for the expected number of messages. The comparison then requires the
        // same codes, fields and order.
        EXPECT_EQ(oneWay(c.sent.size()), c.sent);
        EXPECT_EQ(takeEvents(), Events{});
    }
}

TEST_F(BuiltInProcedureTest, ControlIsPressedTwiceOnTheTimer) {
    constexpr std::uint16_t kControl = 0x3B;
    // Procedure 0x400 presses Control at once. The rest of the sequence comes from the master
    // timer, not from the release.
    VNL_DriverAction* button = on(ControlGroup::MKeys, 0, BuiltIn(0x101, 0x400));
    execute(button, 1);
    execute(button, 0);
    EXPECT_EQ(takeEvents(), Events{KeyDown(kControl, events::kControlFlag)});
    // Four ticks of 1/30 s (about 0.133 s) are enough for the timer to post up, down and up.
    for (int i = 0; i < 4; ++i) {
        tick(1.0 / 30);
    }
    EXPECT_EQ(takeEvents(),
              (Events{KeyUp(kControl), KeyDown(kControl, events::kControlFlag), KeyUp(kControl)}));
}

// The stored model is built off the executor, while the master timer walks
// its clients there: an action joins the timer only once it is used.
TEST_F(BuiltInProcedureTest, AButtonProcedureJoinsTheMasterTimerOnlyWhenPressed) {
    // The count is taken after the fixture's own setup, so only this action's joining is measured.
    const std::size_t clients = timer.ClientCount();
    VNL_DriverAction* button = on(ControlGroup::MKeys, 0, BuiltIn(0x101, 0x400));
    EXPECT_EQ(timer.ClientCount(), clients);
    execute(button, 1);
    execute(button, 0);
    EXPECT_EQ(timer.ClientCount(), clients + 1);
}

TEST_F(BuiltInProcedureTest, WithoutTheAgentNoFamilyPostsAnything) {
    // The agent quits before any action is assigned, so every lookup a procedure makes goes
    // unanswered.
    agent.quit();
    io.Services().Procedures().SetFCPXVersion(2);
    const std::pair<ControlGroup, plist::Dict> actions[] = {
        {ControlGroup::MKeys, BuiltIn(0x101, 4)},
        {ControlGroup::MKeys, BuiltIn(0x101, 531)},
        {ControlGroup::MKeys, BuiltIn(0x101, 0x2C0)},
        {ControlGroup::LeftEncoders, BuiltIn(0x201, 5)},
        {ControlGroup::LeftEncoders, BuiltIn(0x201, 516)},
        {ControlGroup::Trackballs, BuiltIn(0x301, 4)},
        {ControlGroup::Trackballs, BuiltIn(0x301, 512)},
    };
    // A value of 3 is sent twice so that knobs reach a second turn, past their first move, and
    // then 0 ends the press or turn.
    for (const auto& [group, dictionary] : actions) {
        VNL_DriverAction* action = on(group, 0, dictionary);
        execute(action, 3);
        execute(action, 3);
        execute(action, 0);
    }
    VNL_DriverAction* ring = on(ControlGroup::Transport, kTransportShuttle, BuiltIn(0x401, 0));
    execute(ring, 12);
    // The tick gives the timer a chance to run a shuttle drag, had one started.
    tick(0.1);
    execute(ring, 0);
    EXPECT_EQ(takeEvents(), Events{});
    EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
}

// (seconds since the last step, turn) -> events.
struct Turn {
    // The tick length applied before this turn is sent. Turns closer together than the procedure's
    // step interval are dropped.
    double after;
    std::int32_t value;
    Events events;
};
struct KnobCase {
    const char* what;
    ControlGroup group;
    std::int64_t procedure;
    std::uint32_t page;
    std::function<void(FakeAgent&)> scene;
    std::vector<Turn> turns;
};

TEST_F(BuiltInProcedureTest, AKnobScrollsOrDragsByItsTurns) {
    // The drag starts on the pixel the press at 229.77 landed on.
    const double twoPositionX = std::round(682.0 * 0.3369f);
    // Worked example for the first case. A turn of 3 first only moves the pointer to (260, 340).
    // The same turn 0.06 s later scrolls -5, and a turn of -12 scrolls 55, so the sign is
    // reversed. Procedure 277 on page 2 scrolls +9 for +4. Procedure 518 clicks the puck at (417,
    // 577), drags up 7 to y 570, and then stops at the board's top, y 508, for a turn of 200.
    const KnobCase cases[] = {
        {"scroll, faster turns further",
         ControlGroup::LeftEncoders,
         5,
         1,
         {},
         {{0, 3, {Move({260, 340})}},
          {0.06, 3, {Scroll(-5)}},
          {0.02, 3, {}},  // within the step interval: dropped
          {0.06, -12, {Scroll(55)}},
          {0, 0, {Move(kPointer)}}}},
        {"scroll on a trackball ring",
         ControlGroup::TrackballRings,
         5,
         1,
         {},
         {{0, 3, {Move({260, 340})}}, {0.02, 3, {Scroll(-9)}}, {0, 0, {Move(kPointer)}}}},
        {"reversed secondaries on page 2",
         ControlGroup::LeftEncoders,
         277,
         2,
         {},
         {{0, 4, {Move({682.0 * 0.9224f, 333})}},
          {0.06, 4, {Scroll(9)}},
          {0, 0, {Move(kPointer)}}}},
        {"reversed secondaries on page 3",
         ControlGroup::LeftEncoders,
         277,
         3,
         {},
         {{0, 4, {}}, {0.06, 4, {}}, {0, 0, {}}}},
        {"two positions",
         ControlGroup::LeftEncoders,
         257,
         1,
         {},
         {{0, 1, Click({682.0 * 0.3369f, 70})},
          {0.06, 1, {Drag({twoPositionX, 94})}},
          {0.06, 1, {}},
          {0.06, -1, {Drag({twoPositionX, 80})}},
          {0, 0, LetGoAndReturn({twoPositionX, 80})}}},
        {"colour-board puck",
         ControlGroup::LeftEncoders,
         518,
         1,
         [](FakeAgent& a) {
             BoardVersion0(a, 1);
             a.setElement(621, At(400, 560));
         },
         {{0, 1, Click({417, 577})},
          {0.01, 7, {Drag({417, 570})}},
          {0.01, 200, {Drag({417, kBoardOrigin.y})}},  // kept on the board
          {0, 0, LetGoAndReturn({417, kBoardOrigin.y})}}},
        {"unknown number", ControlGroup::LeftEncoders, 300, 1, {}, {{0, 3, {}}, {0, 0, {}}}},
        {"a desktop that does not tell where the pointer is",
         ControlGroup::LeftEncoders,
         5,
         1,
         [](FakeAgent& a) { a.setPointerUnknown(); },
         {{0, 3, {Move({260, 340})}}, {0.06, 3, {Scroll(-5)}}, {0, 0, {}}}},
    };
    for (const KnobCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is set for every case because it persists from the previous one.
        setPage(c.page);
        if (c.scene) {
            c.scene(agent);
        }
        VNL_DriverAction* knob = on(c.group, 0, BuiltIn(0x201, c.procedure));
        for (const Turn& turn : c.turns) {
            // The time passes before the value is sent, so `after` measures the gap since the
            // previous step.
            tick(turn.after);
            execute(knob, turn.value);
            EXPECT_EQ(takeEvents(), turn.events) << "turn " << turn.value;
        }
        // Each case ends with value 0, which must leave no gesture running for the next case.
        EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
    }
    // Checked once after all cases. Some turn in the sequence must have put this text on the unit.
    EXPECT_TRUE(unitReceivedText("Highlights: 39"));
}

TEST_F(BuiltInProcedureTest, TheRingPlaysByKeysInTheEditorsThatHaveThem) {
    // Key codes for L, J and K and for keypad 1, 2, 3 and 6, as the events expect them.
    constexpr std::uint16_t kL = 0x25, kJ = 0x26, kK = 0x28;
    constexpr std::uint16_t kKeypad1 = 0x53, kKeypad2 = 0x54, kKeypad3 = 0x55, kKeypad6 = 0x58;
    struct Case {
        const char* what;
        std::string signature, bundle;
        std::uint32_t control;
        std::int64_t code, procedure;
        std::vector<std::pair<std::int32_t, Events>> steps;
    };
    // For the first case, each rising value from 1 to 7 taps L, while 5 after 7 and then 0 tap K.
    // A second 0 posts nothing. In the Pro Tools shuttle case, keypad 2 and 3 are held for 3, and
    // 10 swaps them for keypad 6.
    const Case cases[] = {
        {"Final Cut Pro X",
         "????",
         "com.apple.FinalCut",
         kTransportShuttle,
         0x401,
         0,
         {{1, Tap(kL)},
          {3, Tap(kL)},
          {5, Tap(kL)},
          {7, Tap(kL)},
          {5, Tap(kK)},
          {0, Tap(kK)},
          {0, {}}}},
        {"Avid",
         "ATve",
         "",
         kTransportShuttle,
         0x401,
         0,
         {{-10, Tap(kJ)}, {-12, {}}, {-1, Tap(kK)}}},
        {"Pro Tools keypad shuttle",
         "PTul",
         "",
         kTransportShuttle,
         0x401,
         0x500,
         {{3, {KeyDown(kKeypad2), KeyDown(kKeypad3)}},
          {4, {}},
          {10, {KeyUp(kKeypad2), KeyUp(kKeypad3), KeyDown(kKeypad6)}},
          {0, {KeyUp(kKeypad6)}}}},
        {"Pro Tools keypad jog on the jog wheel",
         "????",
         "com.digidesign.ProTools",
         kTransportJog,
         0x501,
         0x501,
         {{5, {KeyDown(kKeypad2)}},
          {-5, {KeyUp(kKeypad2), KeyDown(kKeypad1)}},
          {0, {KeyUp(kKeypad1)}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own keyset matched by signature or bundle. The ring is assigned in
        // that keyset, so the procedure follows the editor it names.
        const std::uint32_t keyset = addKeyset(c.signature, c.bundle);
        VNL_DriverAction* ring =
            on(ControlGroup::Transport, c.control, BuiltIn(c.code, c.procedure), keyset);
        for (const auto& [value, events] : c.steps) {
            // No ticks are made between steps, so every event here comes from `execute` itself.
            execute(ring, value);
            EXPECT_EQ(takeEvents(), events) << "value " << value;
        }
    }
}

TEST_F(BuiltInProcedureTest, HeldKeypadKeysAreLetGoWhenTheApplicationChanges) {
    const std::uint32_t keyset = addKeyset("PTul", "");
    VNL_DriverAction* ring =
        on(ControlGroup::Transport, kTransportShuttle, BuiltIn(0x401, 0x500), keyset);
    // The -20 holds key 0x59 down until something releases it.
    execute(ring, -20);
    EXPECT_EQ(takeEvents(), Events{KeyDown(0x59)});
    // Running the terminator on the loop stands for an application change, and it lets go of the
    // held key.
    onLoop([this] {
        io.Services().Terminations().RunTerminator();
        return 0;
    });
    EXPECT_EQ(takeEvents(), Events{KeyUp(0x59)});
    // The key is already up, so returning the ring to centre posts nothing more.
    execute(ring, 0);
    EXPECT_EQ(takeEvents(), Events{});
}

TEST_F(BuiltInProcedureTest, TheRingDragsTheShuttleSliderOfTheFirstEditorWindow) {
    agent.setWindows({{"Viewer: Clip 1", 100, 200, 400, 300}});
    VNL_DriverAction* ring = on(ControlGroup::Transport, kTransportShuttle, BuiltIn(0x401, 0));
    // 43 above the bottom edge, (400 - 320) / 86 of the way from 51 to 73 from
    // the left edge, unrounded.
    const Point slider{100 + static_cast<double>((400.0f - 320.0f) / 86.0f * 22.0f + 51.0f), 457};
    // The drag goes on from the pixel the press landed on.
    const Point held{std::round(slider.x), 457};
    execute(ring, 12);
    EXPECT_EQ(takeEvents(), Click(slider));
    // 0.05 s of timer on a turn of 12 moves the drag 50.2 pixels from the held x of 171, to 221.2.
    tick(0.05);
    const Point fiveSteps{held.x + static_cast<double>(50.0f + 0.2f), 457};
    EXPECT_EQ(takeEvents(), Events{Drag(fiveSteps)});
    execute(ring, 0);
    EXPECT_EQ(takeEvents(), LetGoAndReturn(fiveSteps));

    // A match on "Timeline" reports the Canvas window, measured from its right.
    agent.setWindows(
        {{"Timeline: Sequence 1", 0, 0, 900, 300}, {"Canvas: Sequence 1", 500, 100, 600, 400}});
    execute(ring, 12);
    // (600 - 407) / 3433 × 858 + 63 ≈ 111.24, so the click lands at about 988.76. After the press,
    // 989 is used.
    const float fromRight = (600.0f - 407.0f) / 3433.0f * 858.0f + 63.0f;
    EXPECT_EQ(takeEvents(), Click({500 + 600 - static_cast<double>(fromRight), 457}));
    // Back at the centre before the first move: the drag still ends.
    execute(ring, 0);
    EXPECT_EQ(takeEvents(), LetGoAndReturn({std::round(500 + 600 - fromRight), 457}));
    EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
}

TEST_F(BuiltInProcedureTest, ATrackballDragsAColourBoardPuckAndShowsItsValues) {
    // Tab 0 is shown, and element 368 at (480, 580) is the puck, clicked at (497, 597).
    BoardVersion0(agent, 0);
    agent.setElement(368, At(480, 580));
    VNL_DriverAction* ball = on(ControlGroup::Trackballs, 0, BuiltIn(0x301, 512));
    execute(ball, 10);
    EXPECT_EQ(takeEvents(), Click({497, 597}));
    // Turns are collected and nothing moves until the timer runs.
    execute(ball, 10);
    execute(ball, -3, ControlAxis::Second);
    EXPECT_EQ(takeEvents(), Events{});
    tick(1.0 / 60);
    // Sensitivity 8: each unit is (8 + 2) / 30 of the speed table's pixels.
    const Point moved{497 + static_cast<double>(10.0f * (10.0f / 30.0f) * 0.1f),
                      597 + static_cast<double>(-3.0f * (10.0f / 30.0f) * 0.05f)};
    EXPECT_EQ(takeEvents(), Events{Drag(moved)});
    EXPECT_TRUE(unitReceivedText("Shadows: 177, 12"));
    // With no new turns the second tick has nothing to move, so no duplicate drag is posted.
    tick(1.0 / 60);
    EXPECT_EQ(takeEvents(), Events{});  // nothing moved
    execute(ball, 0);
    EXPECT_EQ(takeEvents(), LetGoAndReturn(moved));

    // A colour wheel of the colour-correction filters: point 0 of the window.
    VNL_DriverAction* wheel = on(ControlGroup::Trackballs, 0, BuiltIn(0x301, 4));
    // Procedure 4 on a trackball clicks (155, 340) and, on release, lets go there and returns the
    // pointer.
    execute(wheel, 1);
    EXPECT_EQ(takeEvents(), Click({155, 340}));
    execute(wheel, 0);
    EXPECT_EQ(takeEvents(), LetGoAndReturn({155, 340}));
}

TEST_F(BuiltInProcedureTest, OnlyOneGestureRunsAtATime) {
    VNL_DriverAction* button = on(ControlGroup::MKeys, 0, BuiltIn(0x101, 4));
    VNL_DriverAction* knob = on(ControlGroup::LeftEncoders, 0, BuiltIn(0x201, 257));
    execute(button, 1);
    // The button's press is held at the Viewer's corner.
    EXPECT_EQ(takeEvents(), Click({100, 200}));
    // While that press runs, the knob's turns are ignored and post no click.
    execute(knob, 1);
    execute(knob, 1);
    EXPECT_EQ(takeEvents(), Events{});
    // A change of application ends the press.
    onLoop([this] {
        io.Services().Terminations().RunTerminator();
        return 0;
    });
    EXPECT_EQ(takeEvents(), Events{Up({100, 200})});
    // The terminator has already released the press, so the button's own release adds nothing.
    execute(button, 0);
    EXPECT_EQ(takeEvents(), Events{});
}

// A window of a size whose layout was never measured has no point: neither a
// button nor the shuttle ring clicks at its corner, and each says so once.
TEST_F(BuiltInProcedureTest, AWindowOfAnUnmeasuredSizeGetsNoClick) {
    // 300x200 differs from the measured 322x268, so the Viewer gets no point.
    agent.setWindows({{"Viewer: Clip 1", 100, 200, 300, 200}});
    log::Capture log;
    VNL_DriverAction* button = on(ControlGroup::MKeys, 0, BuiltIn(0x101, 11));
    VNL_DriverAction* ring = on(ControlGroup::Transport, kTransportShuttle, BuiltIn(0x401, 0));
    // Two rounds of button presses and ring turns. The log must still name the size exactly twice,
    // once for each action rather than once for each use.
    for (int press = 0; press < 2; ++press) {
        execute(button, 1);
        execute(button, 0);
        execute(ring, 12);
        execute(ring, 0);
    }
    EXPECT_EQ(takeEvents(), Events{});
    EXPECT_EQ(io.Services().Mouse().CurrentlyActiveMouseAction(), nullptr);
    const std::string lines = log.all();
    const std::string told = "a 300x200 window is not measured";
    const std::size_t first = lines.find(told);
    ASSERT_NE(first, std::string::npos) << lines;
    // Searching from `first + 1` finds a distinct second line, and the check after it proves there
    // is no third.
    const std::size_t second = lines.find(told, first + 1);
    ASSERT_NE(second, std::string::npos) << lines;
    EXPECT_EQ(lines.find(told, second + 1), std::string::npos) << lines;

    // Resized to a measured layout, the button clicks again.
    agent.setWindows({{"Viewer: Clip 1", 100, 200, 322, 268}});
    execute(button, 1);
    // With the window back at (100, 200) and 322x268, procedure 11 lands at (191, 375), the same
    // point as in the press cases.
    EXPECT_EQ(takeEvents(), Click({191, 375}));
    execute(button, 0);
}

// The first colour-board procedure activated has the agent find the tabs
// again; the next deactivation stops the observation once.
TEST_F(BuiltInProcedureTest, ColourBoardPathsAreResetOncePerActivation) {
    VNL_DriverAction* first = on(ControlGroup::MKeys, 0, BuiltIn(0x101, 520));
    VNL_DriverAction* second = on(ControlGroup::MKeys, 1, BuiltIn(0x101, 531));
    VNL_DriverAction* other = on(ControlGroup::MKeys, 2, BuiltIn(0x101, 4));
    // Cleared after the assignments, so only the activations below are counted.
    agent.clearReceived();
    auto run = [this](std::function<void()> work) {
        onLoop([&] {
            work();
            return 0;
        });
    };
    run([&] {
        other->Activate();
        first->Activate();
        second->Activate();
        first->Deactivate();
        second->Deactivate();
        // Activating again after both have been deactivated makes the agent find the tabs anew.
        second->Activate();
    });
    const Sent path83{message::kBuildElementPath, {83}}, path77{message::kBuildElementPath, {77}},
        path65{message::kBuildElementPath, {65}}, stop{message::kStopObserving, {}};
    // 83, 77 and 65 are the version-0 tab elements. Exactly seven messages must arrive, in this
    // order: the paths, one stop, then the paths again.
    EXPECT_EQ(oneWay(7), (std::vector<Sent>{path83, path77, path65, stop, path83, path77, path65}));
}

TEST_F(BuiltInProcedureTest, TheColourBoardIsFoundThroughTheAgent) {
    // The calculator is fetched on the loop. The calls to it that read or pin values without the
    // agent are made here directly.
    auto& board = *onLoop([this] { return &io.Services().Procedures().ColorBoardCalculator(); });
    auto onBoard = [&](auto work) { return onLoop(work); };
    Point point;

    // Never found: no place to click.
    EXPECT_FALSE(onBoard([&] { return board.GetCoordinatesForPanelResetButton(point); }));

    io.Services().Procedures().SetFCPXVersion(1);
    BoardVersion1(agent, 1);
    agent.setElement(607, At(10, 20));
    // With tab 1 shown in version 1, puck 5's element at (10, 20) is clicked at (27, 37). Finding
    // it also fixes the board origin.
    EXPECT_TRUE(onBoard([&] { return board.GetCoordinatesForColorPuck(5, point); }));
    EXPECT_EQ(point, (Point{27, 37}));
    EXPECT_EQ(board.BoardOrigin(), kBoardOrigin);
    // Puck 1 is not on the shown tab. After this failure the calculator reports no shown tab.
    EXPECT_FALSE(onBoard([&] { return board.GetCoordinatesForColorPuck(1, point); }));
    EXPECT_EQ(board.ShownColorBoardTab(), VNL_Driver_FCPX_ColorBoardPointCalculator::kNoTab);
    EXPECT_FALSE(onBoard([&] { return board.GetDefaultCoordinatesForColorPuck(3, point); }));
    EXPECT_TRUE(onBoard([&] { return board.GetDefaultCoordinatesForColorPuck(5, point); }));
    EXPECT_EQ(point, (Point{kBoardOrigin.x + 179.44, kCentreLine}));

    // The parent cannot be read: the board stays where it was, not moved again.
    FakeAgent::Element withoutParent = Valued(1);
    // Tab element 79 now reports the shown value but no parent. The reset button is placed from
    // the origin kept earlier: (665, 489).
    agent.setElement(79, withoutParent);
    EXPECT_TRUE(onBoard([&] { return board.GetCoordinatesForPanelResetButton(point); }));
    EXPECT_EQ(point, (Point{kBoardOrigin.x + 345, kBoardOrigin.y - 19}));

    // The board's size follows the version of the moment.
    Point far{5000, 5000};
    // In version 1 a far point is pinned to the origin plus (362, 203), and the call returns true
    // because the point moved.
    EXPECT_TRUE(board.PinColorPuckToBounds(far));
    EXPECT_EQ(far, (Point{kBoardOrigin.x + 362, kBoardOrigin.y + 203}));
    io.Services().Procedures().SetFCPXVersion(2);
    far = {5000, 5000};
    board.PinColorPuckToBounds(far);
    // From version 2 the board is smaller by 3 × 2.5, so the corner is (679, 708.5).
    EXPECT_EQ(far, (Point{kBoardOrigin.x + 359, kBoardOrigin.y + 200.5}));
    Point inside{kBoardOrigin.x + 180, kCentreLine - 25};
    // (500, 584) is already on the board, so it is left as it is and false is returned. It reads
    // as 180 degrees and 25 percent.
    EXPECT_FALSE(board.PinColorPuckToBounds(inside));
    EXPECT_EQ(board.GetDegreesAndPercentFromCoords(inside), (std::pair<double, double>{180, 25}));

    // 10.3: the tab from the radio group, the board below it.
    BoardVersion2(agent, 0);
    agent.setElement(268, At(1, 2));
    // The tab now comes from the radio group, and puck 1's element at (1, 2) is clicked at (18,
    // 19).
    EXPECT_TRUE(onBoard([&] { return board.GetCoordinatesForColorPuck(1, point); }));
    EXPECT_EQ(point, (Point{18, 19}));
    EXPECT_EQ(board.BoardOrigin(), (Point{185, 357}));
    EXPECT_EQ(board.CentreLine(), 459);
}

}  // namespace
}  // namespace vnl::action_tests
