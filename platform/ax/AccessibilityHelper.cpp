/*
 * Runs in a helper process, reading request frames from a socket and answering them with an
 * Accessibility backend. serve loops: when nothing arrives within the idle tick it lets the
 * backend take in events, otherwise it passes the received frame to handle. handle decodes the
 * kind and either updates observations and released handles without replying or, for a Call, runs
 * answer under the caller's deadline and builds a Reply with the sequence number and outcome.
 * Elements handed out live in elements_ under numeric handles until the caller frees them.
 * Observation callbacks only mark ids in changed_, which a Changes call reports and clears.
 */
#include "platform/ax/AccessibilityHelper.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "platform/ax/AtspiAccessibility.h"
#include "platform/ax/HelperFrameReader.h"

namespace vnl::ax {
namespace {

using TimePoint = Accessibility::TimePoint;

// How often an idle helper takes in AT-SPI's events.
constexpr int kIdleTickMs = 100;
// The answer must still travel back before the caller's deadline.
constexpr std::chrono::milliseconds kAnswerMargin{5};

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a short send counts as failure, which
// makes serve stop.
bool sendFrame(const HelperFrame& frame) {
    const auto& bytes = frame.bytes();
    return ::send(kHelperSocketFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

HelperFrame ready(bool available) {
    HelperFrame frame(HelperFrame::Kind::Ready);
    frame.put(static_cast<std::uint8_t>(available ? 1 : 0));
    return frame;
}

// The most handles one answer lists, so that it stays one frame.
constexpr std::size_t kMaxListed =
    (HelperFrame::kMaxBytes - HelperFrame::kHeaderRoom) / sizeof(std::uint32_t);

}  // namespace

int AccessibilityHelper::run() {
    // Stuck or not, the helper never outlives the agent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto accessibility = AtspiAccessibility::open();
    if (!accessibility) {
        // The caller is still told, through a Ready frame carrying 0, before the helper exits with
        // its distinct status.
        sendFrame(ready(false));
        return kHelperExitUnavailable;
    }
    return serve(std::move(accessibility));
}

int AccessibilityHelper::serve(std::unique_ptr<Accessibility> accessibility,
                               std::size_t maxElements) {
    AccessibilityHelper helper(std::move(accessibility), maxElements);
    // Ready(1) goes out before any frame is read; if it cannot be sent, the peer is gone and the
    // helper ends normally.
    if (!sendFrame(ready(true)))
        return EXIT_SUCCESS;
    // Each recv is handled as one whole frame, so the buffer is sized to the largest frame.
    std::vector<std::uint8_t> buffer(HelperFrame::kMaxBytes);
    for (;;) {
        pollfd watch{kHelperSocketFd, POLLIN, 0};
        // The 100 ms timeout bounds how long AT-SPI events wait when no requests come; a poll
        // error is treated as idle too.
        int polled = ::poll(&watch, 1, kIdleTickMs);
        if (polled <= 0) {
            helper.deliverChanges();
            continue;
        }
        ssize_t got = ::recv(kHelperSocketFd, buffer.data(), buffer.size(), 0);
        // A result of 0 means the peer closed; that and a read error both end the helper with
        // success.
        if (got <= 0)
            return EXIT_SUCCESS;
        auto reply = helper.handle(std::span(buffer.data(), static_cast<std::size_t>(got)));
        if (reply && !sendFrame(*reply))
            return EXIT_SUCCESS;
    }
}

AccessibilityHelper::AccessibilityHelper(std::unique_ptr<Accessibility> accessibility,
                                         std::size_t maxElements)
    : accessibility_(std::move(accessibility)), maxElements_(maxElements) {}

void AccessibilityHelper::release(HelperFrameReader& frame) {
    auto count = frame.get<std::uint32_t>();
    // A missing count does nothing and a truncated list stops early; erasing a handle that is not
    // held has no effect, so a repeated release changes nothing.
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        auto handle = frame.get<Handle>();
        if (!handle)
            return;
        elements_.erase(*handle);
    }
}

std::optional<HelperFrame> AccessibilityHelper::handle(std::span<const std::uint8_t> bytes) {
    HelperFrameReader frame(bytes);
    auto kind = frame.get<std::uint8_t>();
    if (!kind)
        return std::nullopt;
    // Release, Observe and EndObserve never get a reply, and frames of unknown kind are dropped
    // the same way.
    switch (static_cast<HelperFrame::Kind>(*kind)) {
        case HelperFrame::Kind::Release:
            release(frame);
            return std::nullopt;
        case HelperFrame::Kind::Observe: {
            auto id = frame.get<std::uint32_t>();
            auto pid = frame.get<std::int32_t>();
            if (id && pid) {
                // Reusing an id replaces the earlier observation, and destroying its handle ends
                // it. The callback captures only this and the id, and merely marks the id for the
                // next Changes call.
                observations_[*id] = accessibility_->observe(
                    static_cast<pid_t>(*pid), [this, id = *id] { changed_.insert(id); });
            }
            return std::nullopt;
        }
        case HelperFrame::Kind::EndObserve:
            if (auto id = frame.get<std::uint32_t>()) {
                observations_.erase(*id);
                // The id is also dropped from changed_, so a later Changes reply does not report
                // an ended observation.
                changed_.erase(*id);
            }
            return std::nullopt;
        case HelperFrame::Kind::Call:
            break;
        default:
            return std::nullopt;
    }
    auto sequence = frame.get<std::uint32_t>();
    auto deadline = frame.get<std::int64_t>();
    if (!sequence || !deadline)
        return std::nullopt;
    // Each Call first frees the handles the caller has let go, so the count checked in putList
    // already excludes them.
    release(frame);
    auto what = frame.get<std::uint8_t>();
    HelperFrame result;
    auto outcome = HelperOutcome::Failed;
    // The deadline arrives as a count of steady_clock nanoseconds since the clock's epoch.
    const TimePoint until{std::chrono::nanoseconds(*deadline)};
    // A truncated request, or one that arrives already past its deadline, answers Failed without
    // touching the backend.
    if (what && !frame.failed() && std::chrono::steady_clock::now() < until) {
        // The backend deadline is set 5 ms early so the reply can still reach the caller in time.
        // It is cleared afterwards, since a passed deadline would make every later backend call
        // fail at once.
        accessibility_->setDeadline(until - kAnswerMargin);
        outcome = answer(static_cast<HelperCall>(*what), frame, result);
        accessibility_->setDeadline(std::nullopt);
    }
    HelperFrame reply(HelperFrame::Kind::Reply);
    reply.put(*sequence).put(static_cast<std::uint8_t>(outcome));
    // Only a success carries the answer's bytes; Failed and Full replies hold just the sequence
    // and the outcome.
    if (outcome == HelperOutcome::Succeeded)
        reply.putBytes(result.bytes());
    return reply;
}

HelperOutcome AccessibilityHelper::putList(const std::optional<ElementList>& list,
                                           HelperFrame& reply) {
    // A missing list, one too long for a single frame, or one holding a null element fails
    // outright, before any handle is taken.
    if (!list || list->size() > kMaxListed)
        return HelperOutcome::Failed;
    if (std::any_of(list->begin(), list->end(), [](const ElementPtr& element) { return !element; }))
        return HelperOutcome::Failed;
    // The agent says so and replaces the helper: one that holds this many
    // has lost track of what the agent still uses.
    if (list->size() > maxElements_ - elements_.size())
        return HelperOutcome::Full;
    // The check above subtracts rather than adds, so it cannot overflow, and elements_ never grows
    // past maxElements_. With a limit of 10 and 8 held, a list of 3 gives Full and hands out none
    // of them.
    reply.put(static_cast<std::uint32_t>(list->size()));
    for (const auto& element : *list) {
        // Handle 0 is skipped and held handles are stepped over, so once nextHandle_ wraps past
        // its largest value, numbering restarts at 1 without reusing a live handle.
        while (nextHandle_ == 0 || elements_.contains(nextHandle_))
            ++nextHandle_;
        elements_.emplace(nextHandle_, element);
        reply.put(nextHandle_++);
    }
    return HelperOutcome::Succeeded;
}

HelperOutcome AccessibilityHelper::answer(HelperCall what, HelperFrameReader& arguments,
                                          HelperFrame& reply) {
    if (what == HelperCall::Windows) {
        auto pid = arguments.get<std::int32_t>();
        return pid ? putList(accessibility_->windows(static_cast<pid_t>(*pid)), reply)
                   : HelperOutcome::Failed;
    }
    if (what == HelperCall::Changes) {
        // Events are taken in first, so the callbacks they trigger land in changed_ before it is
        // reported.
        accessibility_->deliverChanges();
        // The ids come out in ascending order, each once, because changed_ is a set.
        reply.put(static_cast<std::uint32_t>(changed_.size()));
        for (std::uint32_t id : changed_)
            reply.put(id);
        changed_.clear();
        return HelperOutcome::Succeeded;
    }
    auto handle = arguments.get<Handle>();
    // A missing or unknown handle, including one already released, answers Failed.
    auto found = handle ? elements_.find(*handle) : elements_.end();
    if (found == elements_.end())
        return HelperOutcome::Failed;
    // Held while it answers: a release cannot come in the middle.
    ElementPtr element = found->second;
    // Calls that listsElements selects go through elementsOf and putList, so their answers are new
    // handles rather than data.
    if (listsElements(what))
        return putList(elementsOf(what, *element), reply);
    return answerElement(what, *element, arguments, reply) ? HelperOutcome::Succeeded
                                                           : HelperOutcome::Failed;
}

std::optional<ElementList> AccessibilityHelper::elementsOf(HelperCall what, Element& element) {
    switch (what) {
        case HelperCall::Children:
            return element.children();
        case HelperCall::SelectedRows:
            return element.selectedRows();
        case HelperCall::Parent:
            // A missing parent gives nullopt, so Parent on a root answers Failed rather than an
            // empty list.
            if (auto parent = element.parent())
                return ElementList{std::move(parent)};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

bool AccessibilityHelper::answerElement(HelperCall what, Element& element,
                                        HelperFrameReader& arguments, HelperFrame& reply) {
    switch (what) {
        case HelperCall::Basics: {
            auto basics = element.basics();
            if (!basics)
                return false;
            // Role and subrole go out as single bytes, followed by the identifier as text.
            reply.put(static_cast<std::uint8_t>(basics->role))
                .put(static_cast<std::uint8_t>(basics->subrole))
                .putText(basics->identifier);
            return true;
        }
        case HelperCall::Title:
        case HelperCall::Description:
        case HelperCall::ValueDescription: {
            // The three text calls share one path; a missing text fails the call, while an empty
            // text is sent as it is.
            auto text = what == HelperCall::Title         ? element.title()
                        : what == HelperCall::Description ? element.description()
                                                          : element.valueDescription();
            if (!text)
                return false;
            reply.putText(*text);
            return true;
        }
        case HelperCall::Value: {
            auto value = element.value();
            // Value never fails: an element with neither a number nor a text answers with the None
            // kind.
            if (const double* number = std::get_if<double>(&value))
                reply.put(static_cast<std::uint8_t>(HelperValueKind::Number)).put(*number);
            else if (const auto* text = std::get_if<std::string>(&value))
                reply.put(static_cast<std::uint8_t>(HelperValueKind::Text)).putText(*text);
            else
                reply.put(static_cast<std::uint8_t>(HelperValueKind::None));
            return true;
        }
        case HelperCall::Position:
        case HelperCall::Size: {
            if (what == HelperCall::Position) {
                auto point = element.position();
                if (!point)
                    return false;
                reply.put(point->x).put(point->y);
            } else {
                auto size = element.size();
                if (!size)
                    return false;
                reply.put(size->width).put(size->height);
            }
            return true;
        }
        case HelperCall::RowIndex: {
            auto index = element.rowIndex();
            if (!index)
                return false;
            // Widened to 64 bits so the answer has the same size whatever the width of long.
            reply.put(static_cast<std::int64_t>(*index));
            return true;
        }
        case HelperCall::SetValue: {
            auto text = arguments.getText();
            // A missing or malformed text argument fails without calling the element.
            return text && element.setValue(*text);
        }
        case HelperCall::Confirm:
            return element.confirm();
        case HelperCall::Press:
            return element.press();
        case HelperCall::Raise:
            return element.raise();
        // Calls not listed here, including those that list elements, answer Failed.
        default:
            return false;
    }
}

}  // namespace vnl::ax
