#pragma once
// Reaches a desktop again that went away (a compositor or shell that
// restarted) or has not answered yet (one slow at the start): tries at once
// when asked to, else after 1 s, then twice the wait before, up to 30 s
// (runloop::Backoff), for as long as it takes, and says so in one line when
// the desktop is lost and one when it works again.
//
// What one try does is its owner's (an events sink or a workspace opening
// its backend). A try may find the desktop working at once, or connected
// and still opening (a remote-desktop session not started yet): the owner
// then confirms it once it works, and a desktop lost before that (a shell
// that answers nothing yet) counts as the same loss, no new line, the waits
// growing on. A try that finds the desktop answering but served by no
// backend ends the tries when the desktop was never reached (nothing will
// change), and counts as "later" once it was (a desktop part way through its
// restart).
//
// Lives on one loop; tries run as that loop's timers, never inside a caller.

#include <chrono>
#include <functional>
#include <string>

#include "platform/runloop/Backoff.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/Timer.h"

namespace vnl::desktop {

class Reconnector {
  public:
    // Opening: connected, and the owner confirms it once it works.
    enum class Outcome { Connected, Opening, Later, Never };
    // One try. words: on success what now serves, as the line says it
    // ("keys and mouse go through the KWin backend"); else why not.
    using Attempt = std::function<Outcome(std::string& words)>;
    // The tries ended without a backend; why, in words.
    using GaveUp = std::function<void(const std::string& why)>;

    // subject: the line's first word ("events", "workspace").
    Reconnector(runloop::Scheduler& scheduler, std::string subject, Attempt attempt, GaveUp gaveUp);

    // The first try, at once, in the caller: its outcome, nothing said. On
    // Later the tries go on at the loop's time, quietly; on Never they end
    // and GaveUp is not called (the caller has the words).
    Outcome start(std::string& words);
    // The desktop went away: says why and what is lost meanwhile, and tries
    // again with back-off.
    void lost(const std::string& why, const std::string& meanwhile);
    // What a try connected to works now.
    void confirm();
    // Something says the desktop may be back (a compositor answered): the
    // next try comes at once, on the loop, and the waits start over.
    void wake();

    // Connected, working or still opening.
    bool connected() const { return link_ != Link::Trying; }
    bool confirmed() const { return link_ == Link::Working; }

  private:
    enum class Link { Trying, Opening, Working };

    void tryNow();
    void take(Outcome outcome, const std::string& words);
    void scheduleTry(runloop::Scheduler::Duration delay);

    runloop::Scheduler& scheduler_;
    const std::string subject_;
    Attempt attempt_;
    GaveUp gaveUp_;
    runloop::Backoff backoff_;
    runloop::Timer next_;
    Link link_ = Link::Trying;
    bool everConnected_ = false;
    // A loss or a wait is under way whose end the log is owed.
    bool owed_ = false;
    std::string found_;
    std::chrono::steady_clock::time_point since_{};
};

}  // namespace vnl::desktop
