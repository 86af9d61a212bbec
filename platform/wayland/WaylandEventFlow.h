#pragma once
// The part of an events peer (events::EventPeer) that every sink on a
// Wayland connection shares: what the compositor sends is read on the loop
// as it comes (keymaps, outputs, and the end of the connection), and the
// peer is Busy while the socket is full, that is while the compositor reads
// nothing, until there is room again.
//
// A request is written only when everything before it went into the socket
// (WaylandConnection::hasRoom), so libwayland's own buffer never overflows
// and a compositor that stops reading never costs the connection.

#include <functional>
#include <memory>
#include <string>

#include "platform/events/EventPeer.h"
#include "platform/runloop/FdWatcher.h"

namespace vnl::wayland {

class WaylandConnection;

class WaylandEventFlow {
  public:
    // Reads the connection on the loop from now on; both must outlive it.
    // peer: who is at the other end, for what the log says ("KWin on …").
    WaylandEventFlow(WaylandConnection& connection, runloop::FdWatcher& loop, std::string peer);
    ~WaylandEventFlow();
    WaylandEventFlow(const WaylandEventFlow&) = delete;
    WaylandEventFlow& operator=(const WaylandEventFlow&) = delete;

    events::EventPeer::State state();
    bool lost() const;
    std::string whyLost() const;
    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

  private:
    bool readArrived();
    void onReadable();
    void onWritable();
    void tell();

    WaylandConnection& connection_;
    runloop::FdWatcher& loop_;
    const std::string peer_;
    // A loop watches each descriptor once: room is waited for on a
    // duplicate of the connection's.
    int roomFd_;
    std::unique_ptr<runloop::FdWatcher::Watch> reading_;
    std::unique_ptr<runloop::FdWatcher::Watch> waitingForRoom_;
    std::function<void()> handler_;
};

}  // namespace vnl::wayland
