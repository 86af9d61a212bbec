/*
 * Watches the port folder through inotify for a socket of one name being made in it or renamed
 * into it, and calls arrived on the loop once for each batch of notices. create checks the name,
 * makes the folder when it is missing so the watch can start before any owner runs, and hands the
 * non-blocking inotify descriptor to the loop. readNotices is the only code that reads from that
 * descriptor.
 */
#include "platform/ports/PortArrivalWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/ports/PortDirectory.h"

namespace vnl::ports {

namespace {

// A socket appears by being made in the folder, or renamed into it.
constexpr std::uint32_t kArrivals = IN_CREATE | IN_MOVED_TO;
// Room for many notices per read; each is a header and a name of at most
// NAME_MAX bytes.
constexpr std::size_t kNoticeBufferSize = 16 * (sizeof(inotify_event) + NAME_MAX + 1);

}  // namespace

std::unique_ptr<PortArrivalWatch> PortArrivalWatch::create(std::string_view name,
                                                           runloop::FdWatcher& loop,
                                                           std::function<void()> arrived) {
    if (!isValidPortName(name)) {
        log::error("Refused the port name \"%.*s\"", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    const PortDirectory directory = PortDirectory::locate(true);
    if (directory.status != Status::Ok) {
        return nullptr;
    }
    UniqueFd notices(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // IN_ONLYDIR makes the watch fail unless the path is a folder.
    if (!notices ||
        inotify_add_watch(notices.get(), directory.path.c_str(), kArrivals | IN_ONLYDIR) < 0) {
        log::info("the port folder %s gives no notices (%s): looking for ports at intervals",
                  directory.path.c_str(), std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<PortArrivalWatch> watch(
        new PortArrivalWatch(std::string(name), std::move(notices), std::move(arrived)));
    PortArrivalWatch* self = watch.get();
    // The callback holds a raw pointer, which stays valid because the destructor drops the loop's
    // watch before any other member goes.
    watch->watch_ = loop.watchReadable(self->notices_.get(), [self] { self->readNotices(); });
    return watch;
}

PortArrivalWatch::PortArrivalWatch(std::string name, UniqueFd notices,
                                   std::function<void()> arrived)
    : name_(std::move(name)), notices_(std::move(notices)), arrived_(std::move(arrived)) {}

PortArrivalWatch::~PortArrivalWatch() {
    watch_.reset();
}

void PortArrivalWatch::readNotices() {
    alignas(inotify_event) char buffer[kNoticeBufferSize];
    bool arrived = false;
    for (;;) {
        // Reads until the non-blocking descriptor has nothing left, so one call of arrived covers
        // every notice that came at the same time.
        const ssize_t n = ::read(notices_.get(), buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
            inotify_event notice;
            // Each notice is a header followed by len bytes of name padded with zero bytes, so the
            // name is measured within len and the next notice starts just past it.
            std::memcpy(&notice, buffer + at, sizeof notice);
            const char* named = buffer + at + sizeof notice;
            at += sizeof notice + notice.len;
            if (notice.mask & IN_Q_OVERFLOW) {
                // Notices were lost: the port may be among them.
                arrived = true;
            } else if (notice.mask & IN_IGNORED) {
                // The kernel removed the watch, as it does when the folder is deleted.
                watching_ = false;
            } else if ((notice.mask & kArrivals) && notice.len > 0 &&
                       std::string_view(named, strnlen(named, notice.len)) == name_) {
                arrived = true;
            }
        }
    }
    if (!watching_) {
        // The folder went: nothing more will come through this descriptor.
        watch_.reset();
    }
    // arrived runs last and nothing touches the watch after it, since arrived may destroy the
    // watch. It also runs when watching has stopped, so the waiter can see watching() return
    // false.
    if (arrived || !watching_) {
        arrived_();
    }
}

}  // namespace vnl::ports
