#pragma once
// What one place drops (bytes, messages, sends), told in rate-limited lines
// whose figures add up to exactly what was dropped:
//
//   relay 'daw-': 4096 byte(s) for the unit dropped (the unit is not connected)
//   relay 'daw-': 52000 more byte(s) for the unit dropped (...); 56096 so far
//   relay 'daw-': drops stopped after 2.3 s: 56329 byte(s) for the unit dropped
//       in all (233 since the last line: the unit is not connected)
//
// The first drop of an episode is told at once; while drops go on, a line
// passes at most once per interval with what came since the line before. When
// no drop has come for the quiet time (or the owner goes), the closing line
// gives the episode's total and its time span and what no line told yet. An
// episode of a single drop needs no closing line: its one line is its total.
// Every line names why its drops happened: the reasons given since the line
// before, the first kMaxReasonsPerLine of them ("…" for more), so a drop
// for another reason in the middle of an episode is never counted unnamed.
// A line of several reasons tells each one's share:
//
//   relay 'daw-': drops stopped after 0.4 s: 16393 byte(s) for the unit
//       dropped in all (4095 since the last line: the unit reset the
//       connection before it took them)
//   relay 'daw-': drops stopped after 0.0 s: 4112 byte(s) for the unit
//       dropped in all (4109 since the last line: a message cut short by
//       the next status byte (5); a system-exclusive message longer than
//       4096 bytes (4104))
//
// The closing comes from the log's closer (QuietCloser), so it is written even
// when nothing else happens at this place again. Safe to use from any thread.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/log/QuietCloser.h"

namespace vnl::log {

class DropReport final : private Closable {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxReasonsPerLine = 6;

    struct Timing {
        // Between lines while drops go on.
        Clock::duration interval = std::chrono::seconds(10);
        // Without a drop for this long, the drops have stopped.
        Clock::duration quiet = std::chrono::seconds(2);
    };

    // What the lines say became of what is counted: "dropped" by default.
    // A place that cannot tell whether its bytes arrived counts them apart,
    // under words that say so ("not known to have arrived").
    struct Outcome {
        std::string verb = "dropped";
        // What the closing line says stopped.
        std::string episode = "drops";
    };

    // subject: who drops, naming what a user knows ("relay 'daw-'"); unit:
    // what is counted ("byte(s) for the unit").
    DropReport(int priority, std::string subject, std::string unit, Timing timing,
               Outcome outcome);
    DropReport(int priority, std::string subject, std::string unit, Timing timing);
    DropReport(int priority, std::string subject, std::string unit);
    // Tells what is left untold: the drops are over when their place goes.
    ~DropReport();
    DropReport(const DropReport&) = delete;
    DropReport& operator=(const DropReport&) = delete;

    // Counts count more dropped, for the reason why (plain words).
    void add(std::uint64_t count, std::string_view why);

    // Everything ever dropped here.
    std::uint64_t total() const;

  private:
    std::optional<Clock::time_point> closeIfQuiet(Clock::time_point now) override;
    void closeLocked();
    // Remembers why, and how many, for the next line.
    void noteReasonLocked(std::string_view why, std::uint64_t count);
    // The reasons since the last line, joined, and forgets them.
    std::string takeReasonsLocked();

    const int priority_;
    const std::string subject_;
    const std::string unit_;
    const Timing timing_;
    const Outcome outcome_;

    mutable std::mutex mutex_;
    std::uint64_t total_ = 0;
    // The episode under way.
    std::uint64_t episodeTotal_ = 0;
    std::uint64_t untold_ = 0;
    std::uint64_t drops_ = 0;
    Clock::time_point firstDrop_{};
    Clock::time_point lastDrop_{};
    Clock::time_point lastLine_{};
    bool watched_ = false;
    // Why the untold drops happened, in order, without repeats, and how many
    // each; what came for reasons beyond those.
    std::vector<std::pair<std::string, std::uint64_t>> untoldReasons_;
    std::uint64_t otherReasons_ = 0;
};

}  // namespace vnl::log
