#pragma once
// Events waiting, in order, for a desktop that cannot take them now (a
// compositor that reads nothing for a moment), bounded.
//
// Every event on its way to the desktop passes through here, so what is
// down is known. Once kMaxHeld events wait, a further press, move or scroll
// is dropped; a release is still kept, so that nothing stays down once the
// desktop reads again, unless its own press was the one dropped, and then it
// goes with it. Releases of what is down can take the waiting events past
// kMaxHeld, never past kMaxWithReleases (there are only so many keys).
//
// One thread at a time.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>

#include "platform/events/HeldEvent.h"

namespace vnl::events {

class HeldEvents {
  public:
    static constexpr std::size_t kMaxHeld = 256;
    static constexpr std::size_t kMaxWithReleases = 2 * kMaxHeld;

    // False when the event is dropped.
    bool hold(const HeldEvent& event);

    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }
    const HeldEvent& front() const { return waiting_.front(); }
    void pop() { waiting_.pop_front(); }

    // Forgets what waits and what is down: the desktop they were for is
    // gone, and the next one starts with nothing down. How many waited.
    std::size_t clear();

  private:
    // Keys by their code; the button above every key code.
    static constexpr std::uint32_t kButton = 0x10000;
    static std::uint32_t pressedThing(const HeldEvent& event);

    bool holdRelease(const HeldEvent& event);

    std::deque<HeldEvent> waiting_;
    // Pressed and not released yet, held here or sent.
    std::set<std::uint32_t> down_;
    // Whose press was dropped, so that its release goes too.
    std::set<std::uint32_t> droppedPresses_;
};

}  // namespace vnl::events
