#pragma once
// Tells whether the driver runs: the driver publishes the MIDI device
// "Tessel Ethernet" with a private entity "Private", and the agent connects
// an input port to that entity's first source. Whatever arrives there is
// ignored; the connection only proves the driver is there.
//
// The check is made at start and again whenever the MIDI setup changes: a
// driver that starts later, and the devices of a MIDI server the client joins
// later (started after the agent, or again after it went away), are found as
// they appear.

#include <functional>
#include <string_view>

#include "platform/midi/Client.h"

class DriverPresence {
  public:
    static constexpr std::string_view kDeviceName = "Tessel Ethernet";
    static constexpr std::string_view kEntityName = "Private";

    // client may be null (no MIDI service): the driver then never counts as
    // present. appeared is called each time the driver is found again.
    DriverPresence(vnl::midi::Client* client, std::function<void()> appeared);
    ~DriverPresence();
    DriverPresence(const DriverPresence&) = delete;
    DriverPresence& operator=(const DriverPresence&) = delete;

    bool present() const { return present_; }

  private:
    void MIDISignIn();
    void MIDISignOut();
    bool DoConnect();
    void setupChanged(const vnl::midi::Notification& notification);

    vnl::midi::Client* client_;
    std::function<void()> appeared_;
    vnl::midi::Client::PortRef input_ = 0;
    bool hasInput_ = false;
    vnl::midi::DeviceRef device_ = vnl::midi::kNoObject;
    vnl::midi::EndpointRef source_ = vnl::midi::kNoObject;
    bool present_ = false;
};
