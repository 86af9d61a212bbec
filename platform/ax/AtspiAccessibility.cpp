#include "platform/ax/AtspiAccessibility.h"

#include <algorithm>

#include "platform/ax/AtspiElement.h"
#include "platform/ax/AtspiSession.h"
#include "platform/x11/XTopLevelWindows.h"

namespace vnl::ax {
namespace {

constexpr gint kOnlyDesktop = 0;

// The application with this process id among the desktop's children.
GObjectRef<AtspiAccessible> findApplication(AtspiSession& session, pid_t pid) {
    if (!session.ready())
        return {};
    GObjectRef<AtspiAccessible> desktop(atspi_get_desktop(kOnlyDesktop));
    GErrorSlot error;
    gint count = atspi_accessible_get_child_count(desktop.get(), error.out());
    for (gint i = 0; !error.failed() && i < count; ++i) {
        if (!session.ready())
            return {};
        GErrorSlot childError;
        GObjectRef<AtspiAccessible> application(
            atspi_accessible_get_child_at_index(desktop.get(), i, childError.out()));
        if (!application || childError.failed())
            continue;
        GErrorSlot pidError;
        guint owner = atspi_accessible_get_process_id(application.get(), pidError.out());
        if (static_cast<pid_t>(owner) == pid && !pidError.failed()) {
            return application;
        }
    }
    return {};
}

}  // namespace

class AtspiAccessibility::AtspiObservation : public Accessibility::Observation {
  public:
    AtspiObservation(std::shared_ptr<AtspiSession> session,
                     AtspiSession::ObserverList::iterator entry)
        : session_(std::move(session)), entry_(entry) {}
    ~AtspiObservation() override { session_->removeObserver(entry_); }

  private:
    std::shared_ptr<AtspiSession> session_;
    AtspiSession::ObserverList::iterator entry_;
};

std::unique_ptr<AtspiAccessibility> AtspiAccessibility::open(std::string displayName) {
    auto session = AtspiSession::open();
    if (!session)
        return nullptr;
    // Only states are cached, and only for libatspi's own use: it reads them
    // in its handler of an application's element list, which runs inside
    // whichever call is waiting for a reply, and a state it has to ask the
    // application for there waits on that very dispatch for good (GTK
    // applications on mutter). Our own reads clear an element's cache first
    // (AtspiElement::states), since libatspi keeps it current only from
    // events, which arrive when the owner asks for them.
    GObjectRef<AtspiAccessible> desktop(atspi_get_desktop(kOnlyDesktop));
    atspi_accessible_set_cache_mask(desktop.get(), ATSPI_CACHE_STATES);
    return std::unique_ptr<AtspiAccessibility>(new AtspiAccessibility(
        std::move(session), std::make_shared<x11::XTopLevelWindows>(std::move(displayName))));
}

AtspiAccessibility::AtspiAccessibility(std::shared_ptr<AtspiSession> session,
                                       std::shared_ptr<x11::XTopLevelWindows> x11)
    : session_(std::move(session)), x11_(std::move(x11)) {}

AtspiAccessibility::~AtspiAccessibility() = default;

std::optional<ElementList> AtspiAccessibility::windows(pid_t pid) {
    auto application = findApplication(*session_, pid);
    if (!application)
        return std::nullopt;
    AtspiElement::Context context{session_, x11_};
    std::vector<std::shared_ptr<AtspiElement>> windows;
    if (!session_->ready())
        return std::nullopt;
    GErrorSlot error;
    gint count = atspi_accessible_get_child_count(application.get(), error.out());
    if (error.failed())
        return std::nullopt;
    for (gint i = 0; i < count; ++i) {
        if (!session_->ready())
            return std::nullopt;
        GErrorSlot childError;
        GObjectRef<AtspiAccessible> window(
            atspi_accessible_get_child_at_index(application.get(), i, childError.out()));
        if (window && !childError.failed())
            windows.push_back(std::make_shared<AtspiElement>(context, std::move(window), pid));
    }
    // AT-SPI lists windows in the order they were made; callers expect the
    // active one first.
    auto active = std::ranges::find_if(windows, [](const auto& w) { return w->isActive(); });
    if (active != windows.end())
        std::rotate(windows.begin(), active, std::next(active));
    return ElementList(windows.begin(), windows.end());
}

void AtspiAccessibility::setDeadline(std::optional<TimePoint> deadline) {
    session_->setDeadline(deadline);
}

std::optional<Accessibility::TimePoint> AtspiAccessibility::deadline() const {
    return session_->deadline();
}

std::unique_ptr<Accessibility::Observation> AtspiAccessibility::observe(
    pid_t pid, std::function<void()> changed) {
    auto entry = session_->addObserver({pid, std::move(changed)});
    return std::make_unique<AtspiObservation>(session_, entry);
}

void AtspiAccessibility::deliverChanges() {
    session_->deliverEvents();
}

}  // namespace vnl::ax
