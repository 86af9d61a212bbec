#pragma once
// A desktop backend's connection for synthetic events, as the sink that holds
// events back and reconnects (platform/desktop) drives it: an EventSink that
// says whether it can take an event now, tells when that may have changed,
// and says when its connection is gone for good.
//
// A peer never waits: a compositor that reads nothing makes it Busy, and the
// events wait with its owner until the peer calls its state handler. A lost
// peer is replaced by a new one; it keeps nothing of the old one.
//
// One thread at a time: the loop the peer was opened on.

#include <functional>
#include <string>

#include "platform/events/EventSink.h"

namespace vnl::events {

class EventPeer : public EventSink {
  public:
    enum class State { Ready, Busy, Lost };

    // Whether one event can go now; asked only while an event waits, so a
    // peer may begin here what makes it ready (a session closed while
    // nothing was sent opens again) and answer Busy meanwhile.
    virtual State state() = 0;
    // True once the connection is gone for good; no side effects.
    virtual bool lost() const = 0;
    // What ended the connection, in words; empty while it lives.
    virtual std::string whyLost() const = 0;
    // Called on the loop when a Busy peer may take events again, and when
    // the peer is lost. Replaces the previous handler.
    virtual void setStateHandler(std::function<void()> handler) = 0;
};

}  // namespace vnl::events
