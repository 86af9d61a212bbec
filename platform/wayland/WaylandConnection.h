#pragma once
// One client connection to a Wayland compositor, bounded in time: a round
// trip waits at most a deadline, and reading never waits at all, so a
// compositor that answers late or never holds no program. Requests are
// written without waiting. libwayland keeps what the socket cannot take yet
// in a buffer of its own (4 KiB) and fails the connection when that
// overflows, so a writer that may meet a compositor that stops reading asks
// hasRoom() before it writes (the events sinks do).
//
// The compositor's globals are listed at open (at most kMaxGlobals; more are
// counted and said once) and kept current as they come and go. One thread
// at a time.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wl_callback;
struct wl_display;
struct wl_registry;
struct wl_interface;

namespace vnl::wayland {

class WaylandConnection {
  public:
    struct Global {
        std::uint32_t name;
        std::string interface;
        std::uint32_t version;
    };

    static constexpr std::chrono::milliseconds kRoundTripDeadline{2000};
    static constexpr std::size_t kMaxGlobals = 512;

    // socket: an absolute path, or a name under XDG_RUNTIME_DIR as
    // WAYLAND_DISPLAY gives it. Nothing, with the reason in whyNot, when no
    // compositor answers there within the deadline.
    static std::unique_ptr<WaylandConnection> open(const std::string& socket, std::string& whyNot);
    // The same without waiting: the globals come as the compositor answers,
    // and listed() tells when they are all in. Nothing, with why, when no
    // compositor accepts a connection there.
    static std::unique_ptr<WaylandConnection> connect(const std::string& socket,
                                                      std::string& whyNot);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    int fd() const;
    const std::string& socket() const { return socket_; }

    const std::vector<Global>& globals() const { return globals_; }
    const Global* global(std::string_view interface) const;
    // Binds the global at no more than the version this side knows.
    void* bind(const Global& global, const wl_interface* interface, std::uint32_t version);

    // Waits until the compositor has handled every request so far and its
    // answers have been dispatched; false when the deadline passed first or
    // the connection failed.
    bool roundTrip(std::chrono::milliseconds deadline = kRoundTripDeadline);
    // Dispatches whatever has arrived, without waiting; false once the
    // connection failed.
    bool dispatchArrived();
    // Writes the requests made so far without waiting; false once failed.
    bool flush();
    bool alive() const;
    // Whether the compositor has listed all its globals.
    bool listed() const { return listed_; }
    // Whether everything written so far has gone into the socket, so that
    // the next few requests (a few hundred bytes) fit libwayland's buffer
    // whatever the compositor does. False while the compositor reads
    // nothing and the socket is full, and once the connection failed.
    bool hasRoom();
    // What ended the connection, in words; empty while it is alive.
    std::string failure() const;

  private:
    WaylandConnection(wl_display* display, std::string socket);
    bool readAndDispatch(int timeoutMs);
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void onListed(void* data, wl_callback* callback, std::uint32_t serial);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    std::string socket_;
    std::vector<Global> globals_;
    std::uint64_t globalsOverLimit_ = 0;
    wl_callback* listing_ = nullptr;
    bool listed_ = false;
};

}  // namespace vnl::wayland
