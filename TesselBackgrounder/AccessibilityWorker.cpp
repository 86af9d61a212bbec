/*
 * Runs the accessibility requests and the editor observation on the worker's own executor thread,
 * building their shared parts there and tearing them down there before the loop stops. Posted work
 * and the repeating tick each copy in the front application from setFront, under frontMutex_,
 * before they run. The eventfd ending_ is the backend's interrupt, so writing it in the destructor
 * cuts a wait short.
 */
#include "TesselBackgrounder/AccessibilityWorker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "TesselBackgrounder/AgentLanguage.h"
#include "TesselBackgrounder/VNL_C_AXUtils.h"
#include "VNLCommon/MessageCodes.h"
#include "platform/ax/DeadlineScope.h"

namespace message = vnl::common::message;

struct AccessibilityWorker::Parts {
    explicit Parts(AccessibilityWorker& worker)
        : search({worker.context_.accessibility, front}),
          editor({search, front,
                  [&worker](std::string_view name) {
                      return worker.context_.tellDriver(message::kFCPXClipName, name);
                  },
                  [&worker](std::string_view timecode) {
                      return worker.context_.tellDriver(message::kFCPXTimecode, timecode);
                  }}),
          requests({search, front, language, [this] { return editor.versionIndex(); },
                    worker.context_.whyNoWindowFrames}) {
        language.setCode(worker.context_.languageCode);
        ticks = worker.loop_.startRepeating(kTickInterval, [&worker] { worker.tick(); });
    }

    // Members are built in declaration order, and search, editor and requests take references to
    // the earlier ones, so reordering these declarations would hand them unbuilt objects.
    vnl::workspace::AppIdentity front;
    AgentLanguage language;
    VNL_C_AXUtils search;
    EditorObservation editor;
    AccessibilityRequests requests;
    vnl::runloop::Timer ticks;
};

AccessibilityWorker::AccessibilityWorker(Context context)
    : context_(std::move(context)), ending_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    loop_.start();
    // The interrupt is set before Parts exists, so every wait the parts make can be ended.
    loop_.post([this] {
        if (context_.accessibility != nullptr)
            context_.accessibility->setInterrupt(ending_);
        parts_ = std::make_unique<Parts>(*this);
    });
}

AccessibilityWorker::~AccessibilityWorker() {
    // Set before the teardown is posted, so work already queued returns at once instead of
    // running.
    ended_ = true;
    // Without it, a wait in progress would end at its deadline instead.
    const std::uint64_t once = 1;
    [[maybe_unused]] const ssize_t written = ::write(ending_, &once, sizeof once);
    loop_.post([this] {
        parts_.reset();
        if (context_.accessibility != nullptr)
            context_.accessibility->setInterrupt(-1);
        loop_.stop();
    });
    // join waits for the teardown, which clears the interrupt, before the eventfd is closed.
    loop_.join();
    ::close(ending_);
}

bool AccessibilityWorker::post(Work work) {
    if (waiting_.load() >= kMaxWaiting)
        return false;
    ++waiting_;
    loop_.post([this, work = std::move(work)] {
        // waiting_ drops as a piece starts, so the running piece no longer counts toward
        // kMaxWaiting.
        --waiting_;
        if (ended_)
            return;
        takeFront();
        Desk desk{parts_->requests, parts_->editor, context_.accessibility, context_.clock};
        work(desk);
    });
    return true;
}

void AccessibilityWorker::setFront(vnl::workspace::AppIdentity front) {
    std::lock_guard lock(frontMutex_);
    front_ = std::move(front);
}

void AccessibilityWorker::takeFront() {
    std::lock_guard lock(frontMutex_);
    parts_->front = front_;
}

void AccessibilityWorker::tick() {
    if (context_.accessibility == nullptr || ended_)
        return;
    takeFront();
    // Nothing here observes changes, but the bus's notices must not pile up.
    context_.accessibility->deliverChanges();
    vnl::ax::DeadlineScope deadline(context_.accessibility,
                                    context_.clock.now() + kObservationBudget);
    parts_->editor.Tick();
}
