#pragma once
// Asks a Wayland compositor whether it answers, without waiting for it: a
// connection that asks for the globals and is read on the loop. A compositor
// slow at the start, or one restarting, is waited for so, at no cost to the
// loop's other work; the owner hears once it has answered. Where no
// compositor accepts a connection yet (one that is gone and not back), the
// socket's folder is watched (inotify) and the compositor asked as soon as
// its socket is made again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runloop/FdWatcher.h"

namespace vnl::wayland {

class WaylandConnection;

class CompositorProbe {
  public:
    // answered: once, on the loop, when the compositor has listed its
    // globals; the probe may be destroyed from it. whyNot: why it has not
    // yet. Nothing when there is neither a compositor nor a folder to watch.
    static std::unique_ptr<CompositorProbe> start(const std::string& socket,
                                                  runloop::FdWatcher& loop,
                                                  std::function<void()> answered,
                                                  std::string& whyNot);
    ~CompositorProbe();
    CompositorProbe(const CompositorProbe&) = delete;
    CompositorProbe& operator=(const CompositorProbe&) = delete;

    bool answered() const { return answered_; }
    // The interfaces of the globals the compositor listed; none before it
    // answered.
    std::vector<std::string> globals() const;

  private:
    CompositorProbe(std::string socket, runloop::FdWatcher& loop, std::function<void()> answered);
    bool connect(std::string& whyNot);
    bool watchFolder();
    void readNotices();
    void read();

    const std::string socket_;
    runloop::FdWatcher& loop_;
    std::function<void()> onAnswer_;
    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<runloop::FdWatcher::Watch> reading_;
    int notices_ = -1;
    std::unique_ptr<runloop::FdWatcher::Watch> watchingFolder_;
    bool answered_ = false;
};

}  // namespace vnl::wayland
