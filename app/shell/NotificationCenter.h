#pragma once
// The application's notification centre: observers register for a
// notification and are called, in the order they registered, on every post of
// it, at once and on the poster's (the main) thread.
//
// A notification is a type of its own (VNLNotifications.h) with its `name`
// and the fields it carries, so a wrong notification, field or field type is
// found by the compiler.
//
// An observer may post, register or unregister from inside its handler: an
// observer unregistered during a post is not called afterwards, one
// registered during a post is first called on the next post. A handler that
// throws is logged and the post goes on to the next observer.

#include <concepts>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vnl::shell {

template <typename N>
concept NotificationType = requires {
    { N::name } -> std::convertible_to<std::string_view>;
};

class NotificationCenter {
  public:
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

    // `handler` takes the notification and, if it wants it, the poster:
    // (const N&) or (const N&, const void* poster).
    template <NotificationType N, typename Handler>
    requires std::invocable<Handler&, const N&, const void*> || std::invocable<Handler&, const N&>
    [[nodiscard]] Observation addObserver(Handler handler) {
        return addEntry(&kKey<N>, [handler = std::move(handler)](const void* notification,
                                                                 const void* poster) mutable {
            const N& typed = *static_cast<const N*>(notification);
            if constexpr (std::invocable<Handler&, const N&, const void*>) {
                handler(typed, poster);
            } else {
                handler(typed);
            }
        });
    }

    // Observes each of `Ns` with a copy of `handler` (a generic lambda when it
    // reads the notification), filing the observations into `into`.
    template <NotificationType... Ns, typename Handler>
    void addObservers(std::vector<Observation>& into, const Handler& handler) {
        (into.push_back(addObserver<Ns>(handler)), ...);
    }

    template <NotificationType N>
    void post(const N& notification, const void* poster) {
        deliver(&kKey<N>, N::name, &notification, poster);
    }

  private:
    using ErasedHandler = std::function<void(const void* notification, const void* poster)>;
    // One address per notification type: its observers are filed under it,
    // so a handler is only ever given the type it was written for.
    template <typename N>
    static constexpr char kKey = 0;

    Observation addEntry(const void* key, ErasedHandler handler);
    void deliver(const void* key, std::string_view name, const void* notification,
                 const void* poster);

    std::vector<std::shared_ptr<Observation::Entry>> entries_;
};

}  // namespace vnl::shell
