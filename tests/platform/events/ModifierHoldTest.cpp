#include "platform/events/ModifierHold.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vnl::events {
namespace modifier_hold_test {

// What goes out on the wire, as "+Shift_L +a -a -Shift_L"; keys are sent as
// their keysyms, as a backend that presses by keysym does.
class Wire {
  public:
    explicit Wire(std::set<std::uint32_t> missing = {}) : missing_(std::move(missing)) {}

    ModifierHold hold() {
        return ModifierHold(
            [this](std::uint32_t keysym) -> std::optional<std::uint32_t> {
                if (missing_.contains(keysym)) {
                    return std::nullopt;
                }
                return keysym;
            },
            [this](std::uint32_t code, bool down) { add((down ? "+" : "-") + name(code)); });
    }

    void add(const std::string& what) { log_ += (log_.empty() ? "" : " ") + what; }
    std::string take() { return std::exchange(log_, {}); }

  private:
    static std::string name(std::uint32_t code) {
        static const std::map<std::uint32_t, std::string> kNames = {
            {XK_a, "a"},
            {XK_b, "b"},
            {XK_Control_L, "Control_L"},
            {XK_Shift_L, "Shift_L"},
            {XK_Shift_R, "Shift_R"},
            {XK_Alt_L, "Alt_L"},
            {XK_Super_L, "Super_L"},
        };
        auto found = kNames.find(code);
        return found != kNames.end() ? found->second : std::to_string(code);
    }

    std::set<std::uint32_t> missing_;
    std::string log_;
};

enum class Kind { Down, Up, Mouse, ReleaseAll };

struct Step {
    Kind kind;
    std::uint32_t keysym;
    ModifierFlags modifiers;
    // What the step sends.
    const char* wire;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::set<std::uint32_t> missing = {};
};

constexpr ModifierFlags kAll = kCommandFlag | kShiftFlag | kOptionFlag | kControlFlag;

TEST(ModifierHold, HoldsAKeysModifiersUntilItsKeyUpAndOthersOnlyAroundTheirEvent) {
    const Case cases[] = {
        {"every modifier, pressed in order and released in reverse",
         {{Kind::Down, XK_a, kAll, "+Control_L +Shift_L +Alt_L +Super_L +a"},
          {Kind::Up, XK_a, kAll, "-a -Super_L -Alt_L -Shift_L -Control_L"}}},
        {"a shared modifier goes up with the last key that wants it",
         {{Kind::Down, XK_a, kCommandFlag | kShiftFlag, "+Control_L +Shift_L +a"},
          {Kind::Down, XK_b, kShiftFlag, "+b"},
          {Kind::Up, XK_a, kCommandFlag | kShiftFlag, "-a -Control_L"},
          {Kind::Up, XK_b, kShiftFlag, "-b -Shift_L"}}},
        {"a key-up naming modifiers its key went down without",
         {{Kind::Down, XK_a, 0, "+a"}, {Kind::Up, XK_a, kShiftFlag, "+Shift_L -a -Shift_L"}}},
        {"a repeated key-down presses what is missing around itself",
         {{Kind::Down, XK_a, kShiftFlag, "+Shift_L +a"},
          {Kind::Down, XK_a, kShiftFlag | kOptionFlag, "+Alt_L +a -Alt_L"},
          {Kind::Up, XK_a, kShiftFlag, "-a -Shift_L"}}},
        {"mouse events press missing modifiers only around themselves",
         {{Kind::Mouse, 0, kCommandFlag, "+Control_L click -Control_L"},
          {Kind::Down, XK_a, kShiftFlag, "+Shift_L +a"},
          {Kind::Mouse, 0, kShiftFlag | kOptionFlag, "+Alt_L click -Alt_L"},
          {Kind::Mouse, 0, 0, "click"},
          {Kind::Up, XK_a, kShiftFlag, "-a -Shift_L"}}},
        {"a modifier key sent by the caller stays down until its key-up",
         {{Kind::Down, XK_Shift_L, 0, "+Shift_L"},
          {Kind::Down, XK_a, kShiftFlag, "+a"},
          {Kind::Up, XK_a, kShiftFlag, "-a"},
          {Kind::Mouse, 0, kShiftFlag, "click"},
          {Kind::Up, XK_Shift_L, 0, "-Shift_L"}}},
        {"a modifier key counts as its own modifier",
         {{Kind::Down, XK_Shift_R, kShiftFlag | kCommandFlag, "+Control_L +Shift_R"},
          {Kind::Up, XK_Shift_R, kShiftFlag, "-Shift_R -Control_L"}}},
        {"a key not held here has nothing to release", {{Kind::Up, XK_a, kShiftFlag, ""}}},
        {"a modifier the keyboard lacks is left out",
         {{Kind::Down, XK_a, kControlFlag | kShiftFlag, "+Shift_L +a"},
          {Kind::Up, XK_a, kControlFlag | kShiftFlag, "-a -Shift_L"}},
         {XK_Super_L}},
        {"releasing everything: keys last first, then their modifiers",
         {{Kind::Down, XK_a, kCommandFlag, "+Control_L +a"},
          {Kind::Down, XK_b, kShiftFlag, "+Shift_L +b"},
          {Kind::ReleaseAll, 0, 0, "-b -a -Shift_L -Control_L"},
          {Kind::Up, XK_a, kCommandFlag, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wire wire(c.missing);
        ModifierHold hold = wire.hold();
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Kind::Down:
                    hold.keyDown(step.keysym, step.keysym, step.modifiers);
                    break;
                case Kind::Up:
                    hold.keyUp(step.keysym, step.modifiers);
                    break;
                case Kind::Mouse:
                    hold.around(step.modifiers, [&] { wire.add("click"); });
                    break;
                case Kind::ReleaseAll:
                    hold.releaseAll();
                    break;
            }
            EXPECT_EQ(wire.take(), step.wire);
        }
    }
}

// The backend's keymap may change while a key is down: the key still goes up
// (and repeats) as what it went down as.
TEST(ModifierHold, AHeldKeyKeepsTheCodeItWentDownAs) {
    constexpr std::uint32_t kFirstCode = 38;
    constexpr std::uint32_t kLaterCode = 40;
    std::vector<std::pair<std::uint32_t, bool>> sent;
    ModifierHold hold([](std::uint32_t keysym) { return std::optional(keysym); },
                      [&](std::uint32_t code, bool down) { sent.emplace_back(code, down); });

    hold.keyDown(XK_a, kFirstCode, 0);
    EXPECT_EQ(hold.heldCode(XK_a), kFirstCode);
    EXPECT_TRUE(hold.holdsCode(kFirstCode));
    hold.keyDown(XK_a, kLaterCode, 0);
    EXPECT_EQ(hold.keyUp(XK_a, 0), kFirstCode);

    const std::vector<std::pair<std::uint32_t, bool>> expected = {
        {kFirstCode, true}, {kFirstCode, true}, {kFirstCode, false}};
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(hold.heldCode(XK_a));
    EXPECT_FALSE(hold.holdsCode(kFirstCode));
}

}  // namespace modifier_hold_test
}  // namespace vnl::events
