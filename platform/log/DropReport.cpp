/*
 * Counts drops under one mutex into a lifetime total, an episode total and an untold count, with
 * reasons for the next line. add writes a line at an episode's first drop and then at most once
 * per interval, and asks QuietCloser, once per episode, to watch the report. The closer calls
 * closeIfQuiet, which gives the next due time while drops keep coming and otherwise closes the
 * episode; closeLocked writes the closing line only for episodes of more than one drop and resets
 * the episode.
 */
#include "platform/log/DropReport.h"

#include "platform/log/Log.h"

namespace vnl::log {

DropReport::DropReport(int priority, std::string subject, std::string unit, Timing timing,
                       Outcome outcome)
    : priority_(priority),
      subject_(std::move(subject)),
      unit_(std::move(unit)),
      timing_(timing),
      outcome_(std::move(outcome)) {
    // Touches the closer so it exists before this report is first watched.
    QuietCloser::instance();
}

DropReport::DropReport(int priority, std::string subject, std::string unit, Timing timing)
    : DropReport(priority, std::move(subject), std::move(unit), timing, Outcome{}) {}

DropReport::DropReport(int priority, std::string subject, std::string unit)
    : DropReport(priority, std::move(subject), std::move(unit), Timing{}, Outcome{}) {}

DropReport::~DropReport() {
    // The closer forgets the report before its last line is written, so it no longer calls back
    // into an object being destroyed.
    QuietCloser::instance().forget(*this);
    std::lock_guard lock(mutex_);
    closeLocked();
}

void DropReport::add(std::uint64_t count, std::string_view why) {
    // Zero counts nothing and writes no line.
    if (count == 0)
        return;
    const auto now = Clock::now();
    bool watch = false;
    {
        std::lock_guard lock(mutex_);
        total_ += count;
        // No drop counted in the episode means this one starts a new episode.
        const bool first = drops_ == 0;
        if (first)
            firstDrop_ = now;
        lastDrop_ = now;
        ++drops_;
        episodeTotal_ += count;
        untold_ += count;
        noteReasonLocked(why, count);
        if (first) {
            write(priority_, "%s: %llu %s %s (%s)", subject_.c_str(),
                  static_cast<unsigned long long>(untold_), unit_.c_str(), outcome_.verb.c_str(),
                  takeReasonsLocked().c_str());
        } else if (now - lastLine_ >= timing_.interval) {
            write(priority_, "%s: %llu more %s %s (%s); %llu so far", subject_.c_str(),
                  static_cast<unsigned long long>(untold_), unit_.c_str(), outcome_.verb.c_str(),
                  takeReasonsLocked().c_str(), static_cast<unsigned long long>(episodeTotal_));
        } else {
            // Without a line, untold_ and the reasons carry over to the next line.
            return;
        }
        lastLine_ = now;
        untold_ = 0;
        // Only the first line of an episode asks for a watch; the watch is asked for after mutex_
        // is released.
        watch = !watched_;
        watched_ = true;
    }
    if (watch)
        QuietCloser::instance().watch(*this, now + timing_.quiet);
}

std::uint64_t DropReport::total() const {
    std::lock_guard lock(mutex_);
    return total_;
}

std::optional<DropReport::Clock::time_point> DropReport::closeIfQuiet(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // With the last drop at 10.0 s and a quiet time of 2 s, a call at 11.5 s returns 12.0 s and a
    // call at 12.0 s closes.
    const Clock::time_point due = lastDrop_ + timing_.quiet;
    if (drops_ > 0 && now < due)
        return due;
    closeLocked();
    watched_ = false;
    return std::nullopt;
}

void DropReport::closeLocked() {
    // A single-drop episode has no closing line; its first line already told its total.
    if (drops_ > 1) {
        const std::string reasons = untold_ > 0 ? ": " + takeReasonsLocked() : std::string();
        // The time span runs from the first drop to the last, not to the moment of closing.
        write(priority_,
              "%s: %s stopped after %.1f s: %llu %s %s in all (%llu since the "
              "last line%s)",
              subject_.c_str(), outcome_.episode.c_str(),
              std::chrono::duration<double>(lastDrop_ - firstDrop_).count(),
              static_cast<unsigned long long>(episodeTotal_), unit_.c_str(),
              outcome_.verb.c_str(), static_cast<unsigned long long>(untold_), reasons.c_str());
    }
    // total_ and lastLine_ outlive the episode.
    drops_ = 0;
    episodeTotal_ = 0;
    untold_ = 0;
    untoldReasons_.clear();
    otherReasons_ = 0;
}

void DropReport::noteReasonLocked(std::string_view why, std::uint64_t count) {
    // A repeated reason adds to its earlier share instead of taking a new slot.
    for (auto& [known, counted] : untoldReasons_) {
        if (known == why) {
            counted += count;
            return;
        }
    }
    // Past six distinct reasons, counts go to otherReasons_ and are shown as one ellipsis entry.
    if (untoldReasons_.size() < kMaxReasonsPerLine)
        untoldReasons_.emplace_back(why, count);
    else
        otherReasons_ += count;
}

std::string DropReport::takeReasonsLocked() {
    std::string joined;
    // Shares are shown only when there is more than one entry: one reason prints bare, two print
    // as "A (5); B (4104)".
    const bool shares = untoldReasons_.size() > 1 || otherReasons_ > 0;
    const auto share = [&](std::uint64_t count) {
        return shares ? " (" + std::to_string(count) + ")" : std::string();
    };
    for (const auto& [reason, count] : untoldReasons_) {
        if (!joined.empty())
            joined += "; ";
        joined += reason + share(count);
    }
    if (otherReasons_ > 0)
        joined += "; \u2026" + share(otherReasons_);
    untoldReasons_.clear();
    otherReasons_ = 0;
    return joined;
}

}  // namespace vnl::log
