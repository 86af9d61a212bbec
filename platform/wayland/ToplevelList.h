#pragma once
// Other clients' top-level windows as a compositor lists them: each window's
// app_id and whether it is the activated one, applied at each window's
// "done" as the list protocols batch their changes.
//
// What the compositor sends is outside input: at most kMaxToplevels windows
// are kept (a window past them is counted, never followed), an app_id is cut
// at kMaxAppIdBytes, and an event for a window the list does not hold does
// nothing.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vnl::wayland {

class ToplevelList {
  public:
    using Id = std::uint64_t;
    static constexpr std::size_t kMaxToplevels = 1024;
    static constexpr std::size_t kMaxAppIdBytes = 512;

    // False (and counted) when the list is full.
    bool add(Id id);
    void setAppId(Id id, std::string_view appId);
    void setActivated(Id id, bool activated);
    void done(Id id);
    void closed(Id id);

    bool holds(Id id) const { return windows_.contains(id); }
    // The activated window's app_id; empty when no window is activated. When
    // several say so, the last one to.
    std::string activeAppId() const;
    // The app_ids of the windows, each once, in the order they appeared.
    std::vector<std::string> appIds() const;
    std::uint64_t refused() const { return refused_; }

  private:
    struct State {
        std::string appId;
        bool activated = false;
    };
    struct Window {
        std::uint64_t order = 0;
        std::uint64_t activatedAt = 0;
        State pending;
        State current;
    };

    std::map<Id, Window> windows_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t activations_ = 0;
    std::uint64_t refused_ = 0;
};

}  // namespace vnl::wayland
