#include "platform/desktop/ReconnectingEventSink.h"

#include <syslog.h>

namespace vnl::desktop {
namespace {

using events::HeldEvent;
using Kind = events::HeldEvent::Kind;

constexpr char kEventsWhileLost[] = "keys and mouse are dropped until it is back";

std::string tooMany() {
    return "the desktop takes no events now and " + std::to_string(events::HeldEvents::kMaxHeld) +
           " already wait";
}

}  // namespace

std::unique_ptr<ReconnectingEventSink> ReconnectingEventSink::open(
    runloop::Scheduler& scheduler, Open open, std::unique_ptr<events::EventSink> stopgap,
    Reconnector::GaveUp gaveUp, Reconnector::Outcome& outcome, std::string& words) {
    std::unique_ptr<ReconnectingEventSink> sink(new ReconnectingEventSink(
        scheduler, std::move(open), std::move(stopgap), std::move(gaveUp)));
    outcome = sink->reconnector_.start(words);
    if (outcome == Reconnector::Outcome::Never) {
        return nullptr;
    }
    return sink;
}

ReconnectingEventSink::ReconnectingEventSink(runloop::Scheduler& scheduler, Open open,
                                             std::unique_ptr<events::EventSink> stopgap,
                                             Reconnector::GaveUp gaveUp)
    : open_(std::move(open)),
      stopgap_(std::move(stopgap)),
      drops_(LOG_WARNING, "events for the desktop", "event(s)"),
      reconnector_(
          scheduler, "events", [this](std::string& words) { return attempt(words); },
          std::move(gaveUp)) {}

// What the peer can still take goes; the rest was never sent.
ReconnectingEventSink::~ReconnectingEventSink() {
    if (peer_ && !peer_->lost()) {
        send();
    }
    drops_.add(held_.clear(), "still waiting when the events sink closed");
}

void ReconnectingEventSink::keyDown(std::uint16_t keyCode, events::ModifierFlags modifiers) {
    post({.kind = Kind::KeyDown, .keyCode = keyCode, .modifiers = modifiers});
}

void ReconnectingEventSink::keyUp(std::uint16_t keyCode, events::ModifierFlags modifiers) {
    post({.kind = Kind::KeyUp, .keyCode = keyCode, .modifiers = modifiers});
}

void ReconnectingEventSink::mouseMove(events::Point point, events::ModifierFlags modifiers) {
    post({.kind = Kind::MouseMove, .modifiers = modifiers, .point = point});
}

void ReconnectingEventSink::mouseDown(events::Point point, events::ModifierFlags modifiers) {
    post({.kind = Kind::MouseDown, .modifiers = modifiers, .point = point});
}

void ReconnectingEventSink::mouseDrag(events::Point point, events::ModifierFlags modifiers) {
    post({.kind = Kind::MouseDrag, .modifiers = modifiers, .point = point});
}

void ReconnectingEventSink::mouseUp(events::Point point, events::ModifierFlags modifiers) {
    post({.kind = Kind::MouseUp, .modifiers = modifiers, .point = point});
}

void ReconnectingEventSink::mouseDownHere(events::ModifierFlags modifiers) {
    post({.kind = Kind::MouseDownHere, .modifiers = modifiers});
}

void ReconnectingEventSink::mouseUpHere(events::ModifierFlags modifiers) {
    post({.kind = Kind::MouseUpHere, .modifiers = modifiers});
}

void ReconnectingEventSink::mouseMoveBy(double dx, double dy, events::ModifierFlags modifiers) {
    post({.kind = Kind::MouseMoveBy, .modifiers = modifiers, .point = {dx, dy}});
}

void ReconnectingEventSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    post({.kind = Kind::Scroll,
          .verticalPixels = verticalPixels,
          .horizontalPixels = horizontalPixels});
}

std::optional<events::Point> ReconnectingEventSink::pointerPosition() {
    if (peer_) {
        return peer_->lost() ? std::nullopt : peer_->pointerPosition();
    }
    return stopgap_ ? stopgap_->pointerPosition() : std::nullopt;
}

bool ReconnectingEventSink::delivers() const {
    if (peer_) {
        return !peer_->lost() && peer_->delivers();
    }
    return stopgap_ && stopgap_->delivers();
}

std::uint64_t ReconnectingEventSink::undelivered() const {
    const events::EventSink* now = peer_ ? static_cast<const events::EventSink*>(peer_.get())
                                         : stopgap_.get();
    return drops_.total() + retiredUndelivered_ + (now != nullptr ? now->undelivered() : 0);
}

void ReconnectingEventSink::retire(const events::EventSink* sink) {
    if (sink != nullptr) {
        retiredUndelivered_ += sink->undelivered();
    }
}

// A peer still opening (a session not started yet) is confirmed once it
// first takes events.
Reconnector::Outcome ReconnectingEventSink::attempt(std::string& words) {
    std::unique_ptr<events::EventPeer> peer;
    const Reconnector::Outcome outcome = open_(peer, words);
    if (outcome != Reconnector::Outcome::Connected) {
        return outcome;
    }
    const events::EventPeer::State state = peer->state();
    if (state == events::EventPeer::State::Lost) {
        words = peer->whyLost();
        return Reconnector::Outcome::Later;
    }
    // Events that came while none was there were dropped as they came.
    held_.clear();
    retire(peer_ ? static_cast<const events::EventSink*>(peer_.get()) : stopgap_.get());
    peer_ = std::move(peer);
    stopgap_.reset();
    peer_->setStateHandler([this] { peerChanged(); });
    return state == events::EventPeer::State::Ready ? Reconnector::Outcome::Connected
                                                    : Reconnector::Outcome::Opening;
}

void ReconnectingEventSink::post(const HeldEvent& event) {
    if (!peer_) {
        if (stopgap_) {
            event.sendTo(*stopgap_);
        } else {
            drops_.add(1, "no desktop answers yet");
        }
        return;
    }
    if (!reconnector_.connected()) {
        drops_.add(1, "the desktop's connection is lost");
        return;
    }
    if (!held_.hold(event)) {
        drops_.add(1, tooMany());
        return;
    }
    send();
}

void ReconnectingEventSink::send() {
    // A peer may call back while it takes an event.
    if (sending_) {
        return;
    }
    sending_ = true;
    events::EventPeer::State state = events::EventPeer::State::Ready;
    while (!held_.empty() && (state = peer_->state()) == events::EventPeer::State::Ready) {
        reconnector_.confirm();
        const HeldEvent event = held_.front();
        held_.pop();
        event.sendTo(*peer_);
    }
    sending_ = false;
    if (state == events::EventPeer::State::Lost) {
        lose();
    }
}

void ReconnectingEventSink::peerChanged() {
    if (peer_->lost()) {
        lose();
        return;
    }
    if (!reconnector_.confirmed() && reconnector_.connected() &&
        peer_->state() == events::EventPeer::State::Ready) {
        reconnector_.confirm();
    }
    send();
}

void ReconnectingEventSink::lose() {
    if (!reconnector_.connected()) {
        return;
    }
    drops_.add(held_.clear(), "waiting when the desktop's connection was lost");
    reconnector_.lost(peer_->whyLost(), kEventsWhileLost);
}

}  // namespace vnl::desktop
