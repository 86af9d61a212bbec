#pragma once
// The application's notification centre: observers register for a name and
// are called, in the order they registered, on every post of that name, at
// once and on the poster's (the main) thread.
//
// An observer may post, register or unregister from inside its handler: an
// observer unregistered during a post is not called afterwards, one
// registered during a post is first called on the next post. A handler that
// throws is logged and the post goes on to the next observer.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/UserInfo.h"

namespace vnl::shell {

struct Notification {
    std::string_view name;
    const void* object = nullptr;  // the poster
    const UserInfo& userInfo;
};

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    // Ends the observation when destroyed (or reset); it may outlive the centre.
    class Observation {
      public:
        Observation() = default;
        ~Observation();
        Observation(Observation&&) noexcept = default;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;

        void reset();

      private:
        friend class NotificationCenter;
        struct Entry;
        explicit Observation(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        std::shared_ptr<Entry> entry_;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] Observation addObserver(std::string name, Handler handler);

    void post(std::string_view name, const void* object, const UserInfo& userInfo = {});

  private:
    std::vector<std::shared_ptr<Observation::Entry>> entries_;
};

}  // namespace vnl::shell
