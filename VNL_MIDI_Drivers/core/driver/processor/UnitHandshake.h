#pragma once
// Where the processor stands with the connected unit: identified, told to
// enter host mode, and whether the unit's next identity reply goes on to
// applications (one asked for it). A flag that clears means periodic work to
// do again, so the processor is woken then.

#include <functional>
#include <utility>

class UnitHandshake {
  public:
    explicit UnitHandshake(std::function<void()> wake) : wake_(std::move(wake)) {}

    // Set when the unit's identity reply arrives; cleared when the unit's
    // address changes or the connection comes up again.
    bool IdentityConfirmed() const { return identityConfirmed_; }
    void SetIdentityConfirmed(bool confirmed);
    // Whether the host-mode command went to the unit.
    bool HostModeSent() const { return hostModeSent_; }
    void SetHostModeSent(bool sent);
    bool ForwardNextIDReply() const { return forwardNextIDReply_; }
    void SetForwardNextIDReply(bool forward) { forwardNextIDReply_ = forward; }

  private:
    std::function<void()> wake_;
    bool identityConfirmed_ = false;
    bool hostModeSent_ = false;
    bool forwardNextIDReply_ = false;
};
