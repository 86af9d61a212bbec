#include "platform/gnome/BusConnection.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace vnl::gnome {
namespace {

constexpr std::uint64_t kDefaultDeadlineUsec = 2'000'000;
// sd-bus's own error for a call that got no reply: the deadline passed, or
// the connection ended first.
constexpr std::string_view kTimedOut = "Method call timed out";

std::string describeError(const sd_bus_error* error, std::chrono::milliseconds deadline) {
    if (error == nullptr || error->message == nullptr) {
        return error != nullptr && error->name != nullptr ? error->name : "an unknown error";
    }
    if (std::string_view(error->message) == kTimedOut) {
        return std::string(BusConnection::kNoAnswer) + " " + std::to_string(deadline.count()) +
               " ms";
    }
    return error->message;
}

struct PendingReply {
    BusConnection::Reply reply;
    std::chrono::milliseconds deadline;
};

int onReply(sd_bus_message* message, void* userdata, sd_bus_error*) {
    const auto* pending = static_cast<const PendingReply*>(userdata);
    if (sd_bus_message_is_method_error(message, nullptr)) {
        const sd_bus_error* error = sd_bus_message_get_error(message);
        pending->reply(nullptr, {error != nullptr && error->name != nullptr ? error->name : "",
                                 describeError(error, pending->deadline)});
    } else {
        pending->reply(message, {});
    }
    return 0;
}

void forgetReply(void* userdata) {
    delete static_cast<PendingReply*>(userdata);
}

// As the desktop's programs find it: the variable, else the user's bus in the
// runtime folder.
std::string sessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        return std::string("unix:path=") + runtime + "/bus";
    }
    return {};
}

// sd-bus authenticates and says Hello only as it is used, and a bus drops a
// connection that has not done so within its own limit (30 s by default):
// one opened for later calls would be gone by then. So it is made whole
// here, within the default deadline.
int finishConnecting(sd_bus* bus) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::microseconds(kDefaultDeadlineUsec);
    int r = 0;
    while ((r = sd_bus_is_ready(bus)) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return -ETIMEDOUT;
        }
        r = sd_bus_process(bus, nullptr);
        if (r == 0) {
            r = sd_bus_wait(bus, static_cast<std::uint64_t>(left.count()));
        }
        if (r < 0) {
            return r;
        }
    }
    return r < 0 ? r : 0;
}

}  // namespace

std::unique_ptr<BusConnection> BusConnection::open(std::string_view address, std::string& reason) {
    std::string where = address.empty() ? sessionBusAddress() : std::string(address);
    if (where.empty()) {
        reason = "no session bus (neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set)";
        return nullptr;
    }
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) {
        // Also bounds the calls sd-bus makes itself (Hello, AddMatch).
        r = sd_bus_set_method_call_timeout(bus, kDefaultDeadlineUsec);
    }
    if (r >= 0) {
        r = sd_bus_set_address(bus, where.c_str());
    }
    if (r >= 0) {
        r = sd_bus_set_bus_client(bus, 1);
    }
    if (r >= 0) {
        r = sd_bus_start(bus);
    }
    if (r >= 0) {
        r = finishConnecting(bus);
    }
    if (r < 0) {
        sd_bus_unref(bus);
        reason = "the session bus " + where + " cannot be reached (" + std::strerror(-r) + ")";
        return nullptr;
    }
    return std::unique_ptr<BusConnection>(new BusConnection(bus));
}

BusConnection::~BusConnection() {
    sd_bus_flush_close_unref(bus_);
}

BusMessage BusConnection::call(const char* destination, const char* path, const char* interface,
                               const char* member, std::chrono::milliseconds deadline,
                               const Arguments& arguments, std::string& error) {
    sd_bus_message* request = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &request, destination, path, interface, member);
    BusMessage owned(request);
    if (r >= 0 && arguments) {
        r = arguments(request);
    }
    if (r < 0) {
        error = std::string("the call could not be made (") + std::strerror(-r) + ")";
        return nullptr;
    }
    sd_bus_error busError = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(deadline).count();
    r = sd_bus_call(bus_, request, static_cast<std::uint64_t>(usec), &busError, &reply);
    if (r < 0) {
        if (r == -ETIMEDOUT) {
            error = kNoAnswer;
            error += ' ';
            error += std::to_string(deadline.count());
            error += " ms";
        } else if (busError.message != nullptr) {
            error = busError.message;
        } else {
            error = std::strerror(-r);
        }
        sd_bus_error_free(&busError);
        return nullptr;
    }
    return BusMessage(reply);
}

bool BusConnection::callAsync(const char* destination, const char* path, const char* interface,
                              const char* member, std::chrono::milliseconds deadline,
                              const Arguments& arguments, Reply reply, std::string& error) {
    sd_bus_message* request = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &request, destination, path, interface, member);
    BusMessage owned(request);
    if (r >= 0 && arguments) {
        r = arguments(request);
    }
    sd_bus_slot* slot = nullptr;
    auto pending = std::make_unique<PendingReply>(PendingReply{std::move(reply), deadline});
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(deadline).count();
    if (r >= 0) {
        r = sd_bus_call_async(bus_, &slot, request, onReply, pending.get(),
                              static_cast<std::uint64_t>(usec));
    }
    if (r < 0) {
        error = std::string("the call could not be made (") + std::strerror(-r) + ")";
        return false;
    }
    // The slot goes with the reply, or with the connection; it takes the
    // reply's handler with it.
    sd_bus_slot_set_destroy_callback(slot, forgetReply);
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    pending.release();
    return true;
}

bool BusConnection::noOwner(const CallError& error) {
    return error.name == SD_BUS_ERROR_SERVICE_UNKNOWN ||
           error.name == SD_BUS_ERROR_NAME_HAS_NO_OWNER;
}

bool BusConnection::dispatch() {
    int r = 0;
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    return r >= 0 && connected();
}

bool BusConnection::connected() const {
    return sd_bus_is_open(bus_) > 0;
}

int BusConnection::fd() const {
    return sd_bus_get_fd(bus_);
}

}  // namespace vnl::gnome
