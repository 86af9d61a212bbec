/*
 * Decides whether the driver runs by connecting a MIDI input port to the first source of a named
 * entity on a named device, ignoring whatever arrives. The constructor signs in: it makes the
 * port, installs a setup-change handler and tries the connection once. The handler then keeps
 * present_ current: removing the connected device clears it, and while absent, any other change
 * tries again and calls appeared_ on success.
 */
#include "TesselBackgrounder/DriverPresence.h"

#include "platform/log/Log.h"

using vnl::midi::Notification;

namespace {

constexpr std::string_view kInputPortName = "Input from hardware";

}  // namespace

DriverPresence::DriverPresence(vnl::midi::Client* client, std::function<void()> appeared)
    : client_(client), appeared_(std::move(appeared)) {
    // With a null client the object stays absent for its whole life.
    MIDISignIn();
}

DriverPresence::~DriverPresence() {
    MIDISignOut();
}

void DriverPresence::MIDISignIn() {
    if (client_ == nullptr) {
        vnl::log::error("no MIDI service: the driver cannot be found, its status is not asked");
        return;
    }
    // Packets are dropped by the empty handler; only the connection matters.
    auto port = client_->createInputPort(
        kInputPortName, [](const vnl::midi::PacketList&, vnl::midi::EndpointRef) {});
    if (!port) {
        vnl::log::error("cannot make a MIDI input port (%s)", vnl::midi::statusText(port.status()));
        return;
    }
    input_ = port.value();
    // hasInput_ tells sign-out whether the notification handler was installed and must be removed.
    hasInput_ = true;
    client_->setNotificationHandler([this](const Notification& n) { setupChanged(n); });
    present_ = DoConnect();
    if (!present_)
        vnl::log::info(
            "the driver is not running (no MIDI device \"%.*s\" with the entity \"%.*s\")",
            static_cast<int>(kDeviceName.size()), kDeviceName.data(),
            static_cast<int>(kEntityName.size()), kEntityName.data());
}

void DriverPresence::MIDISignOut() {
    if (hasInput_) {
        client_->setNotificationHandler({});
        // A source is disconnected only while present, since only then is source_ a connected
        // endpoint.
        if (present_)
            client_->disconnectSource(input_, source_);
    }
    present_ = false;
}

bool DriverPresence::DoConnect() {
    auto device = client_->findDevice(kDeviceName);
    if (!device)
        return false;
    const auto* entity = device->findEntity(kEntityName);
    // An entity without both a source and a destination does not count as the driver.
    if (entity == nullptr || entity->sources.empty() || entity->destinations.empty())
        return false;
    if (client_->connectSource(input_, entity->sources.front().ref) != vnl::midi::Status::Ok)
        return false;
    // Device and source are recorded only after the connection succeeds, so they always describe
    // the connection in place.
    device_ = device->ref;
    source_ = entity->sources.front().ref;
    vnl::log::info("found the driver: MIDI device \"%s\", entity \"%s\"", device->name.c_str(),
                   entity->name.c_str());
    return true;
}

void DriverPresence::setupChanged(const Notification& notification) {
    // While present, only removal of the recorded device matters; other changes cannot make the
    // driver less present.
    if (present_) {
        if (notification.kind == Notification::Kind::DeviceRemoved &&
            notification.device == device_) {
            present_ = false;
            vnl::log::info("the driver's MIDI device went away");
        }
        return;
    }
    // While absent, a removal cannot reveal the driver, so only other changes retry the
    // connection.
    if (notification.kind == Notification::Kind::DeviceRemoved)
        return;
    present_ = DoConnect();
    if (present_ && appeared_)
        appeared_();
}
