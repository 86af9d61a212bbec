/*
 * Checks VNL_EventPoster against a RecordingEventSink it owns. Each Post call turns into recorded
 * key, mouse and wheel events, and each test compares the whole list. The fixture keeps a raw
 * pointer to the sink after passing ownership to the poster, so it can read and clear the events
 * between calls. EventFlagsForModifiers and ModifiersForEventFlags are checked for every modifier
 * combination. A poster built without a sink must accept every call.
 */
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/events/DriverModifierKeys.h"
#include "platform/events/RecordingEventSink.h"

namespace {

using vnl::events::Point;
using vnl::events::RecordingEventSink;
using Event = RecordingEventSink::Event;
using Kind = Event::Kind;

// The driver's modifier bits as the tests write them. kCapsLock is only mixed into inputs, to show
// that it is dropped.
constexpr std::uint16_t kCommand = 0x0100;
constexpr std::uint16_t kShift = 0x0200;
constexpr std::uint16_t kCapsLock = 0x0400;
constexpr std::uint16_t kOption = 0x0800;
constexpr std::uint16_t kControl = 0x1000;

struct Modifier {
    std::uint16_t bit;
    std::uint16_t keyCode;
    vnl::events::ModifierFlags flag;
};
// For each modifier: its bit, the key code posted for it, and its event flag. The table's order is
// the order in which modifier key events are expected.
const Modifier kModifiers[] = {{kCommand, 55, 0x100000},
                               {kShift, 56, 0x20000},
                               {kOption, 58, 0x80000},
                               {kControl, 59, 0x40000}};

class VNL_EventPosterTest : public ::testing::Test {
  protected:
    VNL_EventPosterTest() {
        auto sink = std::make_unique<RecordingEventSink>();
        sink_ = sink.get();
        poster_ = std::make_unique<VNL_EventPoster>(std::move(sink));
    }

    RecordingEventSink* sink_;
    std::unique_ptr<VNL_EventPoster> poster_;
};

// Every combination of the four modifiers, with caps lock and a stray low bit
// mixed in: neither may show up anywhere.
TEST_F(VNL_EventPosterTest, KeystrokesAndModifierKeysForEveryCombination) {
    // The six bits of combination cover 64 cases. The low four bits pick modifiers from the table,
    // bit 4 adds caps lock and bit 5 adds the stray 0x0001. For example, 0x23 gives bits 0x0301,
    // whose flags are command and shift only.
    for (unsigned combination = 0; combination < 64; ++combination) {
        std::uint16_t bits = (combination & 16 ? kCapsLock : 0) | (combination & 32 ? 0x0001 : 0);
        vnl::events::ModifierFlags flags = 0;
        std::vector<Event> modifiersDown;
        std::vector<Event> modifiersUp;
        for (unsigned i = 0; i < 4; ++i) {
            if (combination & (1u << i)) {
                bits |= kModifiers[i].bit;
                flags |= kModifiers[i].flag;
                modifiersDown.push_back(
                    Event::key(true, kModifiers[i].keyCode, kModifiers[i].flag));
                // Key-up events carry no flags.
                modifiersUp.push_back(Event::key(false, kModifiers[i].keyCode, 0));
            }
        }
        SCOPED_TRACE(testing::Message() << "modifier bits 0x" << std::hex << bits);
        EXPECT_EQ(EventFlagsForModifiers(bits), flags);
        // Stored actions carry the flags; reading them back gives the four bits alone.
        EXPECT_EQ(ModifiersForEventFlags(flags), bits & ~(kCapsLock | 0x0001));

        sink_->clear();
        // The key-down of a keystroke carries every modifier's flag, and its key-up carries 0.
        poster_->PostKeystroke(0x25, bits, true);
        poster_->PostKeystroke(0x25, bits, false);
        EXPECT_EQ(sink_->events(),
                  (std::vector<Event>{Event::key(true, 0x25, flags), Event::key(false, 0x25, 0)}));

        sink_->clear();
        // Modifier key events follow table order, both going down and coming up.
        poster_->PostModifiers(bits, true);
        EXPECT_EQ(sink_->events(), modifiersDown);

        sink_->clear();
        poster_->PostModifiers(bits, false);
        EXPECT_EQ(sink_->events(), modifiersUp);
    }
}

// Modifiers go down before the first mouse event and come up after the last. The move and the
// button press at the start carry no flags, while each drag and the release carry the modifier
// flags. A continue event after a clicked start still posts a drag.
TEST_F(VNL_EventPosterTest, DragWithModifiersHoldsThemFromStartToEnd) {
    const Point start{120.5, 45.25};
    const Point step{130, 45.25};
    const std::uint16_t bits = kCommand | kShift;
    const vnl::events::ModifierFlags flags = 0x100000 | 0x20000;

    poster_->PostMouseStartEvent(start, bits, true);
    poster_->PostMouseContinueEvent(step, bits, true);
    poster_->PostMouseContinueEvent(step, bits, false);  // click has no effect here
    poster_->PostMouseEndEvent(step, bits, true);

    EXPECT_EQ(sink_->events(), (std::vector<Event>{
                                   Event::key(true, 55, 0x100000),
                                   Event::key(true, 56, 0x20000),
                                   Event::mouse(Kind::MouseMove, start, 0),
                                   Event::mouse(Kind::MouseDown, start, 0),
                                   Event::mouse(Kind::MouseDrag, step, flags),
                                   Event::mouse(Kind::MouseDrag, step, flags),
                                   Event::mouse(Kind::MouseUp, step, flags),
                                   Event::key(false, 55, 0),
                                   Event::key(false, 56, 0),
                               }));
}

// With no click, the start posts only a move and the end posts no mouse event of its own, so no
// button press or release is posted. Only the modifier key goes down and up around the move.
TEST_F(VNL_EventPosterTest, MovementWithoutClickNeverTouchesTheButton) {
    poster_->PostMouseStartEvent({1, 2}, kOption, false);
    poster_->PostMouseEndEvent({3, 4}, kOption, false);
    EXPECT_EQ(sink_->events(), (std::vector<Event>{
                                   Event::key(true, 58, 0x80000),
                                   Event::mouse(Kind::MouseMove, {1, 2}, 0),
                                   Event::key(false, 58, 0),
                               }));
}

// Event::wheel takes the vertical amount first, so the horizontal -3 appears as wheel(0, -3).
TEST_F(VNL_EventPosterTest, ScrollAmountsGoToTheirOwnWheel) {
    poster_->PostHorizontalScrollWheelContinueEvent(-3);
    poster_->PostVerticalScrollWheelContinueEvent(7);
    EXPECT_EQ(sink_->events(), (std::vector<Event>{Event::wheel(0, -3), Event::wheel(7, 0)}));
}

// With a null sink every Post call must return without posting. The test passes when none of them
// fails.
TEST(VNL_EventPosterWithoutBackend, DropsEveryRequest) {
    VNL_EventPoster poster(nullptr);
    poster.PostModifiers(kCommand, true);
    poster.PostKeystroke(0, kShift, true);
    poster.PostMouseStartEvent({1, 1}, kShift, true);
    poster.PostMouseContinueEvent({2, 2}, kShift, true);
    poster.PostMouseEndEvent({2, 2}, kShift, true);
    poster.PostHorizontalScrollWheelContinueEvent(1);
    poster.PostVerticalScrollWheelContinueEvent(1);
    SUCCEED();
}

}  // namespace
