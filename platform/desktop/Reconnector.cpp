/*
 * Drives tries at a desktop through the owner's Attempt. start makes the first try in the caller,
 * and later tries run from one-shot timers on the scheduler through scheduleTry and tryNow, with
 * each outcome handed to take. link_ holds Trying, Opening or Working: lost sets it back to
 * Trying, and confirm moves Opening to Working. owed_ and since_ pair the one warning logged at a
 * loss with one info line when the desktop works again, timed from since_. Each scheduled try gets
 * its wait from backoff_, which lost, confirm and wake reset.
 */
#include "platform/desktop/Reconnector.h"

#include "platform/log/Log.h"

namespace vnl::desktop {
namespace {

// duration_cast truncates toward zero, so a wait of 1.5 s is written as 1.
long long wholeSeconds(runloop::Scheduler::Duration duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

}  // namespace

Reconnector::Reconnector(runloop::Scheduler& scheduler, std::string subject, Attempt attempt,
                         GaveUp gaveUp)
    : scheduler_(scheduler),
      subject_(std::move(subject)),
      attempt_(std::move(attempt)),
      gaveUp_(std::move(gaveUp)) {}

Reconnector::Outcome Reconnector::start(std::string& words) {
    // Timed from here so that, if this try answers Later, confirm can say how long the desktop
    // took.
    since_ = std::chrono::steady_clock::now();
    const Outcome outcome = attempt_(words);
    // Only a Later start is owed a line; a start that connects or opens at once logs nothing when
    // it is confirmed.
    if (outcome == Outcome::Later) {
        owed_ = true;
    }
    // Never ends the tries here without calling GaveUp, because the caller already holds the
    // words.
    if (outcome != Outcome::Never) {
        take(outcome, words);
    }
    return outcome;
}

// A desktop that never worked since the last loss was said is the same
// loss: no new line, and the waits grow on.
void Reconnector::lost(const std::string& why, const std::string& meanwhile) {
    // Opening with owed_ still set means confirm has not run since the last loss was logged.
    const bool sameLoss = link_ == Link::Opening && owed_;
    link_ = Link::Trying;
    if (!sameLoss) {
        owed_ = true;
        since_ = std::chrono::steady_clock::now();
        backoff_.reset();
        log::warning(
            "%s: %s; %s (asking again in %lld s, then at growing intervals up to "
            "%lld s)",
            subject_.c_str(), why.c_str(), meanwhile.c_str(),
            wholeSeconds(runloop::Backoff::kFirst), wholeSeconds(runloop::Backoff::kLongest));
    } else {
        log::debug("%s: %s, again", subject_.c_str(), why.c_str());
    }
    // On a same loss backoff_ is not reset, so the wait keeps growing from where it was.
    scheduleTry(backoff_.next());
}

void Reconnector::confirm() {
    // Only an Opening link is confirmed; a second confirm, or one while Trying, does nothing.
    if (link_ != Link::Opening) {
        return;
    }
    link_ = Link::Working;
    backoff_.reset();
    if (owed_) {
        owed_ = false;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - since_;
        log::info("%s: the desktop answered after %.1f s: %s", subject_.c_str(), took.count(),
                  found_.c_str());
    }
}

// The desktop is coming back: short waits again if this try is too early
// (a shell whose socket is there before its interfaces).
void Reconnector::wake() {
    // With no try pending (before start, or after the tries gave up), a wake starts nothing.
    if (link_ == Link::Trying && next_.active()) {
        backoff_.reset();
        scheduleTry(runloop::Scheduler::Duration::zero());
    }
}

void Reconnector::tryNow() {
    std::string words;
    Outcome outcome = attempt_(words);
    // Once any try has reached the desktop, an answer with no backend means it is part way through
    // a restart, so the tries go on.
    if (outcome == Outcome::Never && everConnected_) {
        outcome = Outcome::Later;
    }
    if (outcome == Outcome::Never) {
        next_.cancel();
        if (gaveUp_) {
            gaveUp_(words);
        }
        return;
    }
    take(outcome, words);
}

void Reconnector::take(Outcome outcome, const std::string& words) {
    switch (outcome) {
        case Outcome::Connected:
        case Outcome::Opening:
            next_.cancel();
            everConnected_ = true;
            link_ = Link::Opening;
            // Set before confirm so that confirm's line names what now serves.
            found_ = words;
            if (outcome == Outcome::Connected) {
                confirm();
            }
            break;
        case Outcome::Later:
            log::debug("%s: the desktop is not there yet (%s)", subject_.c_str(), words.c_str());
            // Each Later lengthens the next wait through backoff_.
            scheduleTry(backoff_.next());
            break;
        case Outcome::Never:
            break;
    }
}

void Reconnector::scheduleTry(runloop::Scheduler::Duration delay) {
    next_ = scheduler_.startOneShot(delay, [this] { tryNow(); });
}

}  // namespace vnl::desktop
