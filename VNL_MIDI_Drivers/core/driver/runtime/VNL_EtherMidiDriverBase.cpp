/*
 * Runs the Ethernet driver's life cycle and its output path. Start finds or creates the MIDI
 * device and marks it off line. It then dials at once or, on the first start, reads the
 * preferences in the background. The preferences watch may dial early through AddressFoundEarly,
 * and PreferencesRead then settles the address, connects or resets the transport, and calls
 * CompleteStartup so that held unit input is passed on. Every write funnels into OutputFor, which
 * counts losses into the DropReport the caller picks. The transport reports back through
 * Connected, UnitIdentified and OutputRoom.
 */
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"

#include <filesystem>
#include <utility>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/transport/CSocketDevice.h"
#include "VNL_MIDI_Drivers/core/driver/transport/UnitAddressWatch.h"
#include "platform/log/Log.h"
#include "platform/midi/DriverHost.h"
#include "platform/plist/Value.h"
#include "platform/power/PowerSource.h"
#include "platform/prefs/Domain.h"
#include "platform/prefs/XdgFolders.h"
#include "platform/runloop/Executor.h"

namespace {

// The drivers folder of the installed layout: $XDG_DATA_HOME/vnl/MIDI Drivers.
std::filesystem::path DriversFolder() {
    const std::string dataHome = vnl::prefs::XdgFolders::dataHome();
    if (dataHome.empty()) {
        return {};
    }
    return std::filesystem::path(dataHome) / "vnl" / "MIDI Drivers";
}

}  // namespace

VNL_EtherMidiDriverBase::AddressAndPort VNL_EtherMidiDriverBase::ChooseAddressAndPort(
    const vnl::plist::Dict& preferences) {
    // The top-level pair wins even when the stored model names another. The model is consulted
    // only when PairIn finds nothing at the top level.
    if (auto pair = UnitAddressWatch::PairIn(preferences)) {
        return *pair;
    }
    if (const vnl::plist::Dict* model = preferences.dict(vnl::common::VNL_Key_ModelData)) {
        if (auto pair = UnitAddressWatch::PairIn(*model)) {
            return *pair;
        }
    }
    vnl::log::info("no unit address configured: using %s port %u", kFallbackAddress, kFallbackPort);
    return {kFallbackAddress, kFallbackPort};
}

VNL_EtherMidiDriverBase::VNL_EtherMidiDriverBase(vnl::midi::DriverHost& host,
                                                 std::unique_ptr<vnl::prefs::Domain> preferences,
                                                 std::unique_ptr<vnl::power::PowerSource> power,
                                                 const vnl::runloop::Clock* manualClock)
    : VNLMIDIDriverBase(host, std::move(preferences), std::move(power), manualClock),
      identityRequests_(Context().MasterTimer()->Clock()) {}

VNL_EtherMidiDriverBase::~VNL_EtherMidiDriverBase() {
    // This calls this class's ShutDown explicitly, so the transport is released on the executor
    // before the base class's shutdown runs.
    VNL_EtherMidiDriverBase::ShutDown();
}

void VNL_EtherMidiDriverBase::ShutDown() {
    if (IsShutDown()) {
        return;
    }
    // A start still reading its preferences must not dial once they come.
    RunOnExecutor([this] {
        running_ = false;
        transport_.reset();
    });
    VNLMIDIDriverBase::ShutDown();
}

int VNL_EtherMidiDriverBase::Start() {
    // DeviceAlreadyInSetup stores the found device in device_. Otherwise a new device is added to
    // the setup only when CreateDevice succeeded.
    if (!DeviceAlreadyInSetup() && CreateDevice() != vnl::midi::kNoObject) {
        host_.addDeviceToSetup(device_);
    }
    // The device stays off line until the transport reports Connected(true). Any previous
    // transport is dropped, so each start dials afresh.
    SetOffline(true);
    transport_.reset();
    running_ = true;
    // The first start waits for nothing: the address comes with the
    // preferences, read in the background.
    if (!PreferencesWereRead()) {
        ReadPreferencesInBackground();
        return 0;
    }
    Connect();
    return 0;
}

vnl::plist::ValueWatch VNL_EtherMidiDriverBase::StartPreferencesWatch(
    std::shared_ptr<void>& keeper) {
    // Posting runs AddressFoundEarly on the driver's own turn. keeper shares ownership of the
    // watch, so its callback outlives this call.
    auto watch = std::make_shared<UnitAddressWatch>([this](const AddressAndPort& pair) {
        PostToDriver([this, pair] { AddressFoundEarly(pair); });
    });
    keeper = watch;
    return watch->Watch();
}

// Dials while the rest of the preferences is still read; PreferencesRead
// checks the address against the finished tree.
void VNL_EtherMidiDriverBase::AddressFoundEarly(const AddressAndPort& pair) {
    // An early address is ignored after Stop, once the whole tree is read, or when it repeats the
    // pair in use. For example, a second report of the same pair leaves the connection alone.
    if (!running_ || PreferencesWereRead() || pair == AddressAndPort{address_, port_}) {
        return;
    }
    address_ = pair.address;
    port_ = pair.port;
    if (transport_) {
        vnl::log::info("the preferences name the unit at %s port %u further on; connecting there",
                       address_.c_str(), port_);
        transport_->Reset();
        return;
    }
    vnl::log::info(
        "the unit is at %s port %u; connecting while the rest of the preferences is read",
        address_.c_str(), port_);
    transport_ = std::make_unique<CSocketDevice>(this);
}

void VNL_EtherMidiDriverBase::PreferencesRead() {
    const auto chosen = ChooseAddressAndPort(StartPreferences());
    // moved is computed before the fields are overwritten. It decides whether a connection dialled
    // early must be redialled.
    const bool moved = chosen != AddressAndPort{address_, port_};
    address_ = chosen.address;
    port_ = chosen.port;
    if (!running_) {
        return;
    }
    // No early dial happened, so Connect builds the transport and, when a device exists, finishes
    // startup itself.
    if (!transport_) {
        Connect();
        return;
    }
    if (moved) {
        vnl::log::info("the whole preferences name the unit at %s port %u; connecting there",
                       address_.c_str(), port_);
        transport_->Reset();
    }
    if (device_ != vnl::midi::kNoObject) {
        CompleteStartup();
    }
}

// The connection is asked for before the I/O processor builds the stored
// model, so the two proceed together.
void VNL_EtherMidiDriverBase::Connect() {
    transport_ = std::make_unique<CSocketDevice>(this);
    if (device_ == vnl::midi::kNoObject) {
        return;
    }
    CompleteStartup();
}

void VNL_EtherMidiDriverBase::CompleteStartup() {
    VNLMIDIDriverBase::CompleteStartup();
    if (transport_) {
        transport_->HandHeldInput();
    }
}

int VNL_EtherMidiDriverBase::Stop() {
    running_ = false;
    SetOffline(true);
    transport_.reset();
    return 0;
}

int VNL_EtherMidiDriverBase::Send(const vnl::midi::PacketList& packets,
                                  vnl::midi::EndpointRef destination) {
    return SendIt(packets, destination);
}

std::int64_t VNL_EtherMidiDriverBase::Output(const std::uint8_t* bytes, std::size_t length) {
    // A system-exclusive message is written only when its second byte is this maker's ID. A lone
    // 0xF0, or 0xF0 followed by any other ID, returns 0 and is counted in no drop report.
    if (length > 0 && bytes[0] == 0xF0 &&
        (length < 2 || bytes[1] != VNL_Driver_Constants::kManufacturerID)) {
        return 0;
    }
    return OutputFor(writingHostMIDI_ ? Context().HostMIDIDrops() : ownDrops_, bytes, length);
}

std::int64_t VNL_EtherMidiDriverBase::OutputFor(vnl::log::DropReport& drops,
                                                const std::uint8_t* bytes, std::size_t length) {
    if (length == 0) {
        return 0;
    }
    // Sleep is checked before the transport. Bytes written while asleep therefore count as sleep
    // losses and return 0, even when there is no transport.
    if (IsHostSleeping()) {
        drops.add(length, "the computer is asleep");
        return 0;
    }
    if (!transport_) {
        drops.add(length, "the unit is not connected");
        return -1;
    }
    return transport_->Write(bytes, length, drops);
}

bool VNL_EtherMidiDriverBase::TakesRelayed(std::size_t length) {
    // Relays are refused only while connected, awake and short of room. With 10000 bytes free and
    // 8192 reserved, 1808 bytes are taken and 1809 are refused. Without a connection everything is
    // taken, and the loss is then counted by OutputFor or by the transport's Write.
    return !transport_ || !transport_->IsConnected() || IsHostSleeping() ||
           transport_->Room() >= length + kRingKeptForDriver;
}

void VNL_EtherMidiDriverBase::RelayToHardware(std::uint32_t relay, const std::uint8_t* bytes,
                                              std::size_t length) {
    OutputFor(RelayDrops(relay), bytes, length);
}

void VNL_EtherMidiDriverBase::RelayRefused(std::uint32_t relay, std::size_t length,
                                           std::string_view why) {
    RelayDrops(relay).add(length, why);
}

vnl::log::DropReport& VNL_EtherMidiDriverBase::RelayDrops(std::uint32_t relay) {
    // Each relay keeps its report once one is made. After 16 reports exist, every new relay shares
    // otherRelayDrops_, so the map never grows past kMaxRelayReports.
    if (auto found = relayDrops_.find(relay); found != relayDrops_.end()) {
        return *found->second;
    }
    if (relayDrops_.size() >= kMaxRelayReports) {
        return otherRelayDrops_;
    }
    const std::string name = "relay '" + vnl::plist::fourCCToString(relay) + "'";
    return *relayDrops_
                .emplace(relay, std::make_unique<vnl::log::DropReport>(LOG_WARNING, name,
                                                                       "byte(s) for the unit"))
                .first->second;
}

// On a turn of its own: bytes leave the ring in the middle of whatever wrote
// them (a display refresh going through the controls), which relay data must
// not interrupt.
void VNL_EtherMidiDriverBase::OutputRoom() {
    // Only one offer is pending at a time. A second call before the posted task runs returns here.
    if (std::exchange(roomAnnounced_, true)) {
        return;
    }
    PostToDriver([this] {
        roomAnnounced_ = false;
        if (VNL_Messenger* messenger = Context().Messenger()) {
            messenger->RetryHeldMessages();
        }
    });
}

vnl::midi::DeviceRef VNL_EtherMidiDriverBase::CreateDevice() {
    const std::string box = GetBoxName();
    const vnl::midi::DeviceRef device = host_.createDevice(box, "Varnel", box);
    if (device == vnl::midi::kNoObject) {
        vnl::log::error("CreateDevice: the MIDI server made no device \"%s\"", box.c_str());
        // device_ is cleared on failure, so SetOffline and PreferencesRead treat the device as
        // absent.
        return device_ = vnl::midi::kNoObject;
    }
    SetImage(device);
    // The private entity comes first and is flagged private, and the public one gets the cable
    // name. If the private entity fails, the device and the public entity are still made.
    const vnl::midi::EntityRef privateEntity = host_.addEntity(device, "Private", false, 1, 1);
    if (privateEntity != vnl::midi::kNoObject) {
        host_.setIntegerProperty(privateEntity, vnl::midi::kPropertyPrivate, 1);
    }
    host_.addEntity(device, GetPublicCableName(), false, 1, 1);
    return device_ = device;
}

void VNL_EtherMidiDriverBase::SetImage(vnl::midi::DeviceRef device) {
    const std::filesystem::path folder = DriversFolder();
    if (folder.empty()) {
        return;
    }
    // The driver's resources sit beside the plug-in, in a folder named after
    // its bundle identifier.
    const auto picture = folder / GetBundleID() / (GetImageName() + ".png");
    std::error_code error;
    if (std::filesystem::is_regular_file(picture, error)) {
        host_.setStringProperty(device, vnl::midi::kPropertyImage, picture.string());
    }
}

bool VNL_EtherMidiDriverBase::DeviceAlreadyInSetup() {
    const vnl::midi::DeviceRef found = host_.findDriverDevice(GetBoxName());
    if (found == vnl::midi::kNoObject) {
        return false;
    }
    device_ = found;
    return true;
}

void VNL_EtherMidiDriverBase::GetAddressAndPort(std::string& address, std::uint32_t& port) {
    address = address_;
    port = port_;
}

void VNL_EtherMidiDriverBase::Connected(bool up) {
    connected_ = up;
    SetOffline(!up);
    if (up) {
        ready_ = true;
        identityRequests_.ConnectionUp();
        RequestVNLDeviceID();
        return;
    }
    identityRequests_.ConnectionEnded();
    // The connect-state message needs the I/O processor, which does not exist until startup
    // completes.
    if (IOProcessor()) {
        IOProcessor()->SendConnectStateMessage();
    }
    // Relay data that waited for room now goes nowhere, counted.
    OutputRoom();
}

void VNL_EtherMidiDriverBase::UnitIdentified() {
    identityRequests_.Answered();
    if (transport_) {
        transport_->UnitIdentified();
    }
}

bool VNL_EtherMidiDriverBase::OkayToWrite() {
    return ready_;
}

void VNL_EtherMidiDriverBase::ResetSocket(std::string_view address, std::uint32_t port) {
    if (!address.empty()) {
        // An empty address keeps the old one, and a longer one is cut to its first 127 characters.
        // The port is always replaced. Without a transport, the new pair is used at the next
        // Connect.
        address_ = std::string(address.substr(0, kMaxAddressLength));
    }
    port_ = port;
    vnl::log::info("The unit's address is now %s port %u; connecting there", address_.c_str(),
                   port_);
    if (transport_) {
        transport_->Reset();
    }
}

void VNL_EtherMidiDriverBase::SetOffline(bool offline) {
    if (device_ != vnl::midi::kNoObject) {
        host_.setIntegerProperty(device_, vnl::midi::kPropertyOffline, offline ? 1 : 0);
    }
}
