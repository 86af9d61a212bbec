#include "platform/ax/AtspiSession.h"

#include <algorithm>
#include <array>

#include "platform/ax/GObjectRef.h"
#include "platform/log/Log.h"

namespace vnl::ax {
namespace {

// A call made without a deadline still gives up after this long, so a hung
// application never stops the caller for good.
constexpr std::chrono::milliseconds kCallLimit{1000};

// libatspi answers a second atspi_init with "already done" even when the first
// failed, and then aborts the process at the next call: the outcome of the one
// attempt is kept here.
enum class SetUp { NotTried, Ready, Failed };

// What an observer hears about: values, texts, labels, states, child lists.
constexpr std::array kObservedEvents = {
    "object:property-change",
    "object:state-changed",
    "object:text-changed",
    "object:children-changed",
};

constexpr int kInitAlreadyDone = 1;

GMainContext* setUpOnce() {
    static SetUp state = SetUp::NotTried;
    static GMainContext* context = nullptr;
    if (state == SetUp::NotTried) {
        int result = atspi_init();
        if (result == 0 || result == kInitAlreadyDone) {
            // Events are delivered only when the owner asks (deliverEvents),
            // never from another loop that happens to run the default context.
            context = g_main_context_new();
            atspi_set_main_context(context);
            state = SetUp::Ready;
            log::info("accessibility: connected to the AT-SPI bus");
        } else {
            state = SetUp::Failed;
            log::error(
                "accessibility: cannot reach the AT-SPI bus (is at-spi2-core running in "
                "this session?): window and element requests will go unanswered");
        }
    }
    return context;
}

}  // namespace

std::shared_ptr<AtspiSession> AtspiSession::open() {
    GMainContext* context = setUpOnce();
    if (context == nullptr)
        return nullptr;
    return std::shared_ptr<AtspiSession>(new AtspiSession(context));
}

AtspiSession::AtspiSession(GMainContext* context) : context_(context) {}

AtspiSession::~AtspiSession() {
    listen(false);
}

bool AtspiSession::ready() {
    auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kCallLimit);
    if (deadline_) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        limit = std::min(limit, left);
    }
    // Both the ordinary limit and the longer one libatspi grants applications
    // that have just started.
    atspi_set_timeout(static_cast<gint>(limit.count()), static_cast<gint>(limit.count()));
    return true;
}

void AtspiSession::deliverEvents() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
}

AtspiSession::ObserverList::iterator AtspiSession::addObserver(Observer observer) {
    observers_.push_back(std::move(observer));
    if (observers_.size() == 1)
        listen(true);
    return std::prev(observers_.end());
}

void AtspiSession::removeObserver(ObserverList::iterator observer) {
    observers_.erase(observer);
    if (observers_.empty())
        listen(false);
}

void AtspiSession::listen(bool on) {
    if (on == (listener_ != nullptr))
        return;
    if (on) {
        listener_ = atspi_event_listener_new(&AtspiSession::onEvent, this, nullptr);
        for (const char* type : kObservedEvents) {
            GErrorSlot error;
            if (!atspi_event_listener_register(listener_, type, error.out()))
                VNL_LOG_LIMITED(LOG_WARNING, "accessibility: cannot follow %s: %s", type,
                                error.message());
        }
        return;
    }
    for (const char* type : kObservedEvents) {
        GErrorSlot error;
        atspi_event_listener_deregister(listener_, type, error.out());
    }
    g_object_unref(std::exchange(listener_, nullptr));
}

void AtspiSession::onEvent(AtspiEvent* event, void* session) {
    static_cast<AtspiSession*>(session)->handleEvent(*event);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiSession::handleEvent(const AtspiEvent& event) {
    if (event.source == nullptr || observers_.empty())
        return;
    GErrorSlot error;
    pid_t pid = atspi_accessible_get_process_id(event.source, error.out());
    if (error.failed())
        return;
    // An observer may end its observation from inside its callback.
    for (auto it = observers_.begin(); it != observers_.end();) {
        auto current = it++;
        if (current->pid == pid)
            current->changed();
    }
}

}  // namespace vnl::ax
