#pragma once
// Tells whoever waits for another program's port that a socket of that name
// has appeared in the port folder: the folder's change notices (inotify),
// delivered on the waiter's loop, so waiting costs no wake-ups at all.
//
// A notice says the port may be there, not that its owner serves it yet (a
// socket is made before its owner listens): the waiter looks the port up
// and, when that fails, looks again a little later.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ports/UniqueFd.h"
#include "platform/runloop/FdWatcher.h"

namespace vnl::ports {

class PortArrivalWatch {
  public:
    // nullptr when the folder gives no notices (no port folder, or the
    // system's limit of watches is reached): the waiter then looks at
    // intervals. arrived runs on the loop; it may destroy the watch.
    static std::unique_ptr<PortArrivalWatch> create(std::string_view name,
                                                    runloop::FdWatcher& loop,
                                                    std::function<void()> arrived);
    ~PortArrivalWatch();
    PortArrivalWatch(const PortArrivalWatch&) = delete;
    PortArrivalWatch& operator=(const PortArrivalWatch&) = delete;

    // False once the folder itself went away: no notice comes any more.
    bool watching() const { return watching_; }

  private:
    PortArrivalWatch(std::string name, UniqueFd notices, std::function<void()> arrived);
    void readNotices();

    std::string name_;
    UniqueFd notices_;
    std::function<void()> arrived_;
    std::unique_ptr<runloop::FdWatcher::Watch> watch_;
    bool watching_ = true;
};

}  // namespace vnl::ports
