#pragma once
// One client connection to KWin's Wayland socket, with the globals it offers
// this program and round trips that end at a deadline.
//
// libwayland's own round trip waits for ever; a compositor that answers late
// or never must not hold the driver or the agent, so every wait here polls
// the socket with what is left of its limit and gives up after it.
//
// KWin hides its privileged globals (fake input, the window list) from a
// program it has not granted them, so the registry tells both whether the
// compositor is KWin (its other org_kde_ globals) and whether the grant is in
// place.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_interface;

namespace vnl::kwin {

class KWinConnection {
  public:
    static constexpr std::chrono::milliseconds kRoundTripLimit{2000};
    // A registry longer than this is not a desktop compositor's.
    static constexpr std::size_t kMaxGlobals = 512;

    struct Global {
        std::uint32_t name = 0;
        std::uint32_t version = 0;
    };

    // socket: a name in $XDG_RUNTIME_DIR or an absolute path; empty means
    // $WAYLAND_DISPLAY. Nothing, with the reason in plain words, when no
    // compositor answers there.
    static std::unique_ptr<KWinConnection> open(std::string_view socket, std::string& reason);
    ~KWinConnection();
    KWinConnection(const KWinConnection&) = delete;
    KWinConnection& operator=(const KWinConnection&) = delete;

    wl_display* display() const { return display_; }
    int fd() const;
    // What the socket was given as, for the log.
    const std::string& name() const { return name_; }

    std::optional<Global> global(std::string_view interface) const;
    // Whether any KDE global is offered: only KWin does that.
    bool isKWin() const;
    // Binds a global offered here at the lower of its version and ours.
    void* bind(const Global& global, const wl_interface& interface,
               std::uint32_t highestVersion) const;

    // Waits until the compositor has handled every request sent so far and
    // every event it sent meanwhile has been dispatched. False when it did
    // not answer within the limit or the connection failed.
    bool roundTrip(std::chrono::milliseconds limit = kRoundTripLimit);
    // Reads and dispatches what has arrived, without waiting. False once the
    // connection has failed.
    bool dispatchArrived();
    // Writes the requests made so far, waiting at most `limit` for room in the
    // socket. False when some are still unwritten.
    bool flush(std::chrono::milliseconds limit);
    bool alive() const;

  private:
    KWinConnection(wl_display* display, std::string name);
    // One poll for input and a read of what came. False on a failed connection.
    bool readOnce(std::chrono::milliseconds wait);

    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    std::string name_;
    struct NamedGlobal {
        std::string interface;
        Global global;
    };
    std::vector<NamedGlobal> globals_;
};

}  // namespace vnl::kwin
