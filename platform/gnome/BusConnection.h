#pragma once
// One connection to a D-Bus bus through sd-bus, where every method call has a
// deadline: a peer that answers late or never holds its caller no longer
// than that, and a call made without waiting (callAsync) hears of it as an
// error once the deadline passed (BusWatch processes the connection on a
// loop).

#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vnl::gnome {

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusMessage = std::unique_ptr<sd_bus_message, MessageUnref>;

// A match or other registration: destroying it ends it.
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using BusSlot = std::unique_ptr<sd_bus_slot, SlotUnref>;

class BusConnection {
  public:
    // Appends a call's arguments; a negative errno when that fails.
    using Arguments = std::function<int(sd_bus_message*)>;

    // An empty address means the user's session bus. nullptr, with the
    // reason in plain words, when it cannot be reached.
    static std::unique_ptr<BusConnection> open(std::string_view address, std::string& reason);

    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // How `error` begins when the deadline passed without an answer.
    static constexpr std::string_view kNoAnswer = "no answer within";

    // The reply, or nullptr with `error` set to the peer's error or to why no
    // reply came before the deadline.
    BusMessage call(const char* destination, const char* path, const char* interface,
                    const char* member, std::chrono::milliseconds deadline,
                    const Arguments& arguments, std::string& error);

    // Why a call made without waiting got no reply: the peer's error, or
    // that none came before the deadline (the text then begins with
    // kNoAnswer), or that the connection went.
    struct CallError {
        std::string name;  // the D-Bus error name, when the peer gave one
        std::string text;
    };
    // Called once: with the reply, or with nullptr and why not.
    using Reply = std::function<void(sd_bus_message* reply, const CallError& error)>;

    // Names a bus gives a call to a name that no program holds.
    static bool noOwner(const CallError& error);

    // Sends the call without waiting; its reply comes to `reply` as the
    // connection is processed (BusWatch). False, with why in `error`, when
    // the call could not be sent; `reply` is then never called.
    bool callAsync(const char* destination, const char* path, const char* interface,
                   const char* member, std::chrono::milliseconds deadline,
                   const Arguments& arguments, Reply reply, std::string& error);

    // Dispatches what has arrived to the matches; false once the connection
    // is gone.
    bool dispatch();
    bool connected() const;
    int fd() const;
    sd_bus* bus() const { return bus_; }

  private:
    explicit BusConnection(sd_bus* bus) : bus_(bus) {}

    sd_bus* bus_;
};

}  // namespace vnl::gnome
