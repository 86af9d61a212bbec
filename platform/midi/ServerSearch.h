#pragma once
// How a MIDI client without a server finds one, for as long as it lives: it
// tries to join at once, again whenever the port folder tells that the
// server's port has appeared, and at growing intervals (0.1 s, doubling up to
// 1 s) where the folder gives no notices. A server's socket is there a moment
// before the server listens, and a server that is still loading its drivers
// answers late: after a start and after each notice the search looks a few
// more times, and it keeps looking while a server is there that has not
// answered yet; otherwise, with notices, it waits without waking at all.
// It logs nothing: the client says when it starts looking and when it joins.
// It looks on the client's executor; close() may come from any thread.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/midi/Types.h"
#include "platform/ports/PortArrivalWatch.h"
#include "platform/runloop/Executor.h"

namespace vnl::midi {

class ServerSearch {
  public:
    using Duration = std::chrono::steady_clock::duration;
    static constexpr Duration kFirstWait = std::chrono::milliseconds(100);
    static constexpr Duration kLongestWait = std::chrono::seconds(1);
    // Looks for a server that is not there yet, after a start or a notice.
    static constexpr int kLooksAfterNotice = 5;

    // join: Ok once joined; NoServer when no server is there; anything else
    // when one is there and did not answer.
    ServerSearch(runloop::Executor& executor, std::function<Status()> join);
    ~ServerSearch();
    ServerSearch(const ServerSearch&) = delete;
    ServerSearch& operator=(const ServerSearch&) = delete;

    // Starts looking; nothing when it looks already. On the executor.
    void start();
    // Ends the search for good, from any thread: once it returns, nothing of
    // the search runs any more (a look in progress is waited for).
    void close();

  private:
    void lookLocked();
    void noticed();
    void lookAfterLocked(Duration wait);
    void stopLocked();

    runloop::Executor& executor_;
    std::function<Status()> join_;
    // Held while the search works; after close() it does no more.
    std::mutex busy_;
    bool closed_ = false;
    std::unique_ptr<ports::PortArrivalWatch> arrivals_;
    runloop::Timer next_;
    Duration wait_ = kFirstWait;
    int looksLeft_ = 0;
    bool looking_ = false;
};

}  // namespace vnl::midi
