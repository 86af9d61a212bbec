#pragma once
// One TesselQV per user. The running application holds the named port
// "TesselQV" for its life; a second start finds it taken, asks the running
// one to come to the front, says so and ends. The port lives where the
// user's other ports do ($XDG_RUNTIME_DIR/vnl): that is the scope in which
// the application meets its driver and holds the driver's client port, so
// two copies there, even with settings of their own (the simulated suite
// of scripts/run), would take each other's messages. The name is held
// through a lock the kernel lets go of when the process ends in any way
// (a crash, kill -9), so the next start after one finds it free.
//
// A quitting application keeps the name until it has stored the model and
// ended, but answers no more asks: a start in that time finds the name held
// and nobody to ask, waits (bounded) until the name is free, and opens.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ports/LocalPort.h"
#include "platform/runloop/FdWatcher.h"

namespace vnl::shell {

class ApplicationInstance {
  public:
    static constexpr char kPortName[] = "TesselQV";
    // Another start asks the running application to come to the front.
    static constexpr std::uint32_t kComeToFront = 0x46726E74;  // 'Frnt'

    // How long a start waits for a quitting application to end: storing a
    // large model in a sanitized build on a busy machine takes many seconds.
    static constexpr std::chrono::seconds kQuitWait{30};

    // What a start claims: this process as the user's one application, or
    // none, when another one runs. That one has then been asked to come to
    // the front and this start has done its work; or this start gave up:
    // the running one could not be reached, or a quitting one did not end
    // within `quitWait` (all logged). Where the port cannot be made at all
    // (its folder refused), the application runs unguarded rather than not
    // at all.
    struct Claim {
        std::unique_ptr<ApplicationInstance> instance;
        bool gaveUp = false;
    };
    static Claim claim(runloop::FdWatcher& loop, std::chrono::milliseconds quitWait = kQuitWait);

    ~ApplicationInstance();
    ApplicationInstance(const ApplicationInstance&) = delete;
    ApplicationInstance& operator=(const ApplicationInstance&) = delete;

    // What the application does when another start asks it to come to the
    // front; an ask that came before is carried out at once.
    void onComeToFront(std::function<void()> show);

    // The application is quitting: later starts wait for it to end rather
    // than ask it to come to the front.
    void quitting();

    // No other TesselQV of this user can run beside this one (the name is
    // held): what an application leaves only while it runs is this one's.
    bool guards() const { return port_ != nullptr; }

  private:
    ApplicationInstance() = default;
    void comeToFront();

    std::function<void()> show_;
    bool asked_ = false;
    // Last, so that it goes first: its handler reaches the members above.
    std::unique_ptr<ports::LocalPort> port_;
};

}  // namespace vnl::shell
