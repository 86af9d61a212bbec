#pragma once
// The events sink of a desktop reached through a backend's connection (an
// EventPeer): the one way every such backend holds events back, reconnects
// and says so.
//
// Every event goes through a bounded queue (events::HeldEvents) and on to
// the peer while it can take one; while it is Busy (a compositor that reads
// nothing, a call not answered yet) the events wait, in order, and go out
// when the peer calls back. What the queue must drop is counted in a
// DropReport, whose lines add up to exactly what was dropped, with why.
//
// A lost peer (the compositor or shell went away) takes the events that
// waited for it with it (counted), and is replaced through Reconnector:
// tries with back-off, a line when lost and one when found; events that
// come meanwhile are dropped and counted. The new peer starts with nothing
// down, as the new compositor does.
//
// A sink made before its desktop answered (a compositor slow at the start)
// has no peer yet and a stopgap (XWayland's XTest) that takes the events
// until the first peer comes.
//
// One thread: the loop its peers were opened on.

#include <memory>
#include <string>

#include "platform/desktop/Reconnector.h"
#include "platform/events/EventPeer.h"
#include "platform/events/HeldEvents.h"
#include "platform/log/DropReport.h"

namespace vnl::desktop {

class ReconnectingEventSink : public events::EventSink {
  public:
    // One try at a peer; on Connected `peer` holds it.
    using Open = std::function<Reconnector::Outcome(std::unique_ptr<events::EventPeer>& peer,
                                                    std::string& words)>;

    // Tries once at once; nothing, with why in `words`, when no backend
    // serves the desktop (Never). On Later the events go to the stopgap
    // (which may be null: they are dropped) until a peer comes. `open`
    // answers Connected for any peer it opened; the sink tells whether it
    // works yet.
    static std::unique_ptr<ReconnectingEventSink> open(runloop::Scheduler& scheduler, Open open,
                                                       std::unique_ptr<events::EventSink> stopgap,
                                                       Reconnector::GaveUp gaveUp,
                                                       Reconnector::Outcome& outcome,
                                                       std::string& words);
    ~ReconnectingEventSink() override;
    ReconnectingEventSink(const ReconnectingEventSink&) = delete;
    ReconnectingEventSink& operator=(const ReconnectingEventSink&) = delete;

    void keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void keyUp(std::uint16_t keyCode, events::ModifierFlags modifiers) override;
    void mouseMove(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDown(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDrag(events::Point point, events::ModifierFlags modifiers) override;
    void mouseUp(events::Point point, events::ModifierFlags modifiers) override;
    void mouseDownHere(events::ModifierFlags modifiers) override;
    void mouseUpHere(events::ModifierFlags modifiers) override;
    void mouseMoveBy(double dx, double dy, events::ModifierFlags modifiers) override;
    void scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) override;
    std::optional<events::Point> pointerPosition() override;
    bool delivers() const override;
    // What was dropped here, and what every peer and the stopgap brought
    // nowhere, the ones replaced since too.
    std::uint64_t undelivered() const override;

    // Something says the desktop may be back (its compositor answered): the
    // next try comes at once.
    void wake() { reconnector_.wake(); }

    // Everything dropped so far, in events.
    std::uint64_t dropped() const { return drops_.total(); }

  private:
    ReconnectingEventSink(runloop::Scheduler& scheduler, Open open,
                          std::unique_ptr<events::EventSink> stopgap, Reconnector::GaveUp gaveUp);
    Reconnector::Outcome attempt(std::string& words);
    void post(const events::HeldEvent& event);
    void send();
    void peerChanged();
    void lose();
    // Keeps what a peer or stopgap about to go brought nowhere.
    void retire(const events::EventSink* sink);

    Open open_;
    std::unique_ptr<events::EventSink> stopgap_;
    std::unique_ptr<events::EventPeer> peer_;
    events::HeldEvents held_;
    log::DropReport drops_;
    std::uint64_t retiredUndelivered_ = 0;
    Reconnector reconnector_;
    bool sending_ = false;
};

}  // namespace vnl::desktop
