#pragma once
// The agent's accessibility on a loop and thread of its own: the element
// search, the driver's requests that reach into the front application, and
// the video editor's observation. Each may wait on the accessibility helper
// up to its request's deadline, and a hung application makes every one of
// them wait that long; meanwhile the agent's loop goes on serving the
// relays, the pointer and the driver's other messages.
//
// Work runs one piece at a time, in the order it was handed over, so the
// driver's messages keep their order; at most kMaxWaiting pieces wait, and
// more are refused. Every kTickInterval, between pieces, the accessibility
// backend takes in what arrived (a stuck helper is replaced there) and the
// editor observation runs.
//
// Make, use and destroy it on the agent's loop. The Accessibility given is
// used on the worker's thread from then on, until the worker is destroyed;
// destroying it ends a wait on the helper at once and drops the work still
// waiting.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "TesselBackgrounder/AccessibilityRequests.h"
#include "TesselBackgrounder/EditorObservation.h"
#include "platform/ax/Accessibility.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Executor.h"
#include "platform/workspace/AppIdentity.h"

class AccessibilityWorker {
  public:
    // What a piece of work reaches, on the worker's thread.
    struct Desk {
        AccessibilityRequests& requests;
        EditorObservation& editor;
        vnl::ax::Accessibility* accessibility;  // nullptr: nothing is found
        const vnl::runloop::Clock& clock;
    };
    using Work = std::function<void(Desk& desk)>;

    struct Context {
        vnl::ax::Accessibility* accessibility;  // nullptr: nothing is found
        const vnl::runloop::Clock& clock;
        // The editor observation's clip name ('VFSC') or timecode ('VFTC') for
        // the driver, from the worker's thread; whether the driver got it.
        std::function<bool(std::uint32_t code, std::string_view text)> tellDriver;
        // The interface language, whose window titles the requests look for.
        std::string languageCode;
        // Workspace::whyNoWindowFrames of the agent's desktop.
        std::string whyNoWindowFrames;
    };

    static constexpr std::size_t kMaxWaiting = 32;
    static constexpr std::chrono::milliseconds kTickInterval{100};
    // The editor observation's share of one tick.
    static constexpr std::chrono::milliseconds kObservationBudget{50};

    explicit AccessibilityWorker(Context context);
    ~AccessibilityWorker();
    AccessibilityWorker(const AccessibilityWorker&) = delete;
    AccessibilityWorker& operator=(const AccessibilityWorker&) = delete;

    // Hands work over; false, and it never runs, when kMaxWaiting pieces
    // wait already.
    bool post(Work work);
    // The application in front, as the agent's loop follows it; work and
    // ticks see it from their next start on.
    void setFront(vnl::workspace::AppIdentity front);

  private:
    struct Parts;
    void tick();
    void takeFront();

    Context context_;
    // An eventfd: readable once the worker ends.
    int ending_;
    std::atomic<bool> ended_{false};
    std::atomic<std::size_t> waiting_{0};
    std::mutex frontMutex_;
    vnl::workspace::AppIdentity front_;
    vnl::runloop::Executor loop_;
    // Made, used and destroyed on the worker's thread.
    std::unique_ptr<Parts> parts_;
};
