#pragma once
// The AT-SPI connection shared by the backend and its elements (internal to
// this layer): the deadline of the request in progress, the time limit of
// each call, the delivery of events and the observers they go to.
//
// libatspi is process-wide and must be used from one thread; it is set up
// once per process, and a failed set-up is final (libatspi cannot retry it),
// so the first attempt is made only when a backend is opened.

#include <sys/types.h>

#include <atspi/atspi.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace vnl::ax {

class AtspiSession {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Observer {
        pid_t pid;
        std::function<void()> changed;
    };
    using ObserverList = std::list<Observer>;

    // nullptr when the accessibility bus cannot be reached (logged once).
    static std::shared_ptr<AtspiSession> open();

    ~AtspiSession();
    AtspiSession(const AtspiSession&) = delete;
    AtspiSession& operator=(const AtspiSession&) = delete;

    // Call before every libatspi call that may reach another application:
    // false once the deadline has passed; otherwise limits the call to the
    // time left.
    bool ready();
    void setDeadline(std::optional<TimePoint> deadline) { deadline_ = deadline; }
    std::optional<TimePoint> deadline() const { return deadline_; }

    // Runs the events that have arrived, handing changes to the observers.
    void deliverEvents();

    ObserverList::iterator addObserver(Observer observer);
    void removeObserver(ObserverList::iterator observer);

  private:
    explicit AtspiSession(GMainContext* context);
    static void onEvent(AtspiEvent* event, void* session);
    void handleEvent(const AtspiEvent& event);
    void listen(bool on);

    GMainContext* context_;
    std::optional<TimePoint> deadline_;
    AtspiEventListener* listener_ = nullptr;
    ObserverList observers_;
};

}  // namespace vnl::ax
