#include "platform/ax/RemoteAccessibility.h"

#include "platform/ax/HelperFrameReader.h"
#include "platform/ax/HelperLink.h"
#include "platform/ax/RemoteElement.h"

namespace vnl::ax {
namespace {

// What fetching the changes seen may take: the helper only hands over ids it
// has collected, it asks no application.
constexpr std::chrono::milliseconds kChangesLimit{50};

}  // namespace

class RemoteAccessibility::RemoteObservation : public Accessibility::Observation {
  public:
    RemoteObservation(RemoteAccessibility& owner, std::uint32_t id) : owner_(owner), id_(id) {}
    ~RemoteObservation() override { owner_.endObservation(id_); }

  private:
    RemoteAccessibility& owner_;
    std::uint32_t id_;
};

RemoteAccessibility::RemoteAccessibility(std::vector<std::string> command)
    : link_(std::make_shared<HelperLink>(std::move(command))) {
    // A new helper knows nothing of the observations of the one it replaces.
    link_->setStartHandler([this] {
        for (const auto& [id, observed] : observed_)
            sendObserve(id, observed.pid);
    });
}

RemoteAccessibility::~RemoteAccessibility() {
    link_->setStartHandler({});
}

std::optional<ElementList> RemoteAccessibility::windows(pid_t pid) {
    HelperFrame arguments;
    arguments.put(static_cast<std::int32_t>(pid));
    auto answer = link_->call(HelperCall::Windows, arguments);
    if (!answer)
        return std::nullopt;
    HelperFrameReader reader(*answer);
    return RemoteElement::listFrom(link_, reader);
}

void RemoteAccessibility::setDeadline(std::optional<TimePoint> deadline) {
    link_->setDeadline(deadline);
}

std::optional<Accessibility::TimePoint> RemoteAccessibility::deadline() const {
    return link_->deadline();
}

void RemoteAccessibility::sendObserve(std::uint32_t id, pid_t pid) {
    HelperFrame frame(HelperFrame::Kind::Observe);
    frame.put(id).put(static_cast<std::int32_t>(pid));
    link_->send(std::move(frame));
}

std::unique_ptr<Accessibility::Observation> RemoteAccessibility::observe(
    pid_t pid, std::function<void()> changed) {
    const std::uint32_t id = nextObservation_++;
    observed_.emplace(id, Observed{pid, std::move(changed)});
    sendObserve(id, pid);
    return std::make_unique<RemoteObservation>(*this, id);
}

void RemoteAccessibility::endObservation(std::uint32_t id) {
    observed_.erase(id);
    HelperFrame frame(HelperFrame::Kind::EndObserve);
    frame.put(id);
    link_->send(std::move(frame));
}

void RemoteAccessibility::deliverChanges() {
    link_->tend();
    if (observed_.empty())
        return;
    auto previous = link_->deadline();
    link_->setDeadline(HelperLink::Clock::now() + kChangesLimit);
    auto answer = link_->call(HelperCall::Changes, HelperFrame());
    link_->setDeadline(previous);
    if (!answer)
        return;
    HelperFrameReader reader(*answer);
    auto count = reader.get<std::uint32_t>();
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        auto id = reader.get<std::uint32_t>();
        if (!id)
            return;
        // An observer may end its own or another observation from its call.
        auto found = observed_.find(*id);
        if (found != observed_.end()) {
            auto changed = found->second.changed;
            changed();
        }
    }
}

void RemoteAccessibility::setInterrupt(int descriptor) {
    link_->setInterrupt(descriptor);
}

pid_t RemoteAccessibility::helperPid() const {
    return link_->pid();
}

}  // namespace vnl::ax
