#pragma once
// The Ethernet driver: the MIDI server's driver interface joined with the
// driver runtime. It reads the unit's address and port, publishes the MIDI
// device with its private and public entity, owns the TCP transport and marks
// the device on line while the connection is up.
//
// Address and port, read once at the first start together with everything
// else of the configuration application's preferences (in the background, so
// that the MIDI server's start() returns at once): the top-level "VNLIPAdr"
// and "VNLEnetPrt"; else the pair inside its stored model "VNLModelData"; else
// 127.0.0.1 port 23, so that an unconfigured driver never sends to an unknown
// host on the network.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/input/IdentityRequestPacing.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/midi/PacketList.h"

namespace vnl::plist {
class Dict;
}

class CSocketDevice;

class VNL_EtherMidiDriverBase : public VNLMIDIDriverBase {
  public:
    static constexpr char kFallbackAddress[] = "127.0.0.1";
    static constexpr std::uint32_t kFallbackPort = 23;
    // The address is kept as a C string of at most this many characters.
    static constexpr std::size_t kMaxAddressLength = 127;

    struct AddressAndPort {
        std::string address;
        std::uint32_t port = 0;
        bool operator==(const AddressAndPort&) const = default;
    };
    // The pair from the preferences, else from the stored model, else the fallback.
    static AddressAndPort ChooseAddressAndPort(const vnl::plist::Dict& preferences);

    VNL_EtherMidiDriverBase(vnl::midi::DriverHost& host,
                            std::unique_ptr<vnl::prefs::Domain> preferences,
                            std::unique_ptr<vnl::power::PowerSource> power,
                            const vnl::runloop::Clock* manualClock = nullptr);
    ~VNL_EtherMidiDriverBase() override;

    // The MIDI server's calls, on the driver's executor (MIDIServerGlue hands
    // them over).
    virtual int Start();
    virtual int Stop();
    virtual int Send(const vnl::midi::PacketList& packets, vnl::midi::EndpointRef destination);

    // Relay data fills the write ring only up to this much short of full:
    // the rest is kept for the driver's own messages (displays, lights, host
    // MIDI), so a relay's flood never crowds them out.
    static constexpr std::size_t kRingKeptForDriver = 8 * 1024;
    // Relays with a drop report of their own; more share one.
    static constexpr std::size_t kMaxRelayReports = 16;

    // The one way the driver's own messages and applications' MIDI reach
    // the unit, one message at a time or a run the host filter passed. 0
    // without writing for a system-exclusive message of another maker, while
    // the host sleeps (the bytes are counted as dropped) or for no bytes; -1
    // without a transport (counted too); otherwise the transport's Write
    // result. Losses count as the driver's own ("output to the unit"), or as
    // applications' MIDI while an application's send is handled.
    std::int64_t Output(const std::uint8_t* bytes, std::size_t length) override;
    bool TakesRelayed(std::size_t length) override;
    // A relay's run of messages, each already judged fit for the unit on its
    // own (what was not is counted through RelayRefused); losses count under
    // the relay's name.
    void RelayToHardware(std::uint32_t relay, const std::uint8_t* bytes,
                         std::size_t length) override;
    void RelayRefused(std::uint32_t relay, std::size_t length, std::string_view why) override;
    // Bytes left the write ring, or the unit went: relay data held back for
    // room is offered again, on a turn of the executor of its own.
    void OutputRoom();
    // What the driver's own messages lost, in bytes (tests).
    std::uint64_t OutputDropped() const { return ownDrops_.total(); }
    virtual vnl::midi::DeviceRef CreateDevice();
    virtual void GetAddressAndPort(std::string& address, std::uint32_t& port);
    // The transport reports the connection up or down.
    virtual void Connected(bool up);
    // The unit on the connection answered the identity request.
    void UnitIdentified();
    // The identity requests of the connection: one at a time, whoever asks.
    IdentityRequestPacing& IdentityRequests() { return identityRequests_; }
    // The ready flag alone: the sleep state is Output's business.
    bool OkayToWrite() override;
    // A new address (none: the same) and port; the transport reconnects to them.
    virtual void ResetSocket(std::string_view address, std::uint32_t port);
    virtual void SetImage(vnl::midi::DeviceRef device);
    virtual bool DeviceAlreadyInSetup();

    // The I/O processor is there: the unit's bytes that came before it reach
    // it now (the transport kept them).
    void CompleteStartup() override;

    CSocketDevice* Transport() { return transport_.get(); }
    // Closes the connection on the executor before the runtime stops it.
    void ShutDown() override;

  protected:
    void SetOffline(bool offline);
    std::int64_t OutputFor(vnl::log::DropReport& drops, const std::uint8_t* bytes,
                           std::size_t length);
    vnl::log::DropReport& RelayDrops(std::uint32_t relay);
    void AddressFoundEarly(const AddressAndPort& pair);
    // Dials the unit as soon as the reader meets its address.
    vnl::plist::ValueWatch StartPreferencesWatch(std::shared_ptr<void>& keeper) override;
    // The preferences are read: dial the unit (or check the address dialled
    // early against them), then build the I/O processor.
    void PreferencesRead() override;
    void Connect();

    // Before the transport, which counts into them until it is gone.
    vnl::log::DropReport ownDrops_{LOG_WARNING, "output to the unit", "byte(s)"};
    std::map<std::uint32_t, std::unique_ptr<vnl::log::DropReport>> relayDrops_;
    vnl::log::DropReport otherRelayDrops_{LOG_WARNING, "further relays", "byte(s) for the unit"};
    IdentityRequestPacing identityRequests_;
    std::unique_ptr<CSocketDevice> transport_;
    std::string address_;
    std::uint32_t port_ = 0;
    // Between Start and Stop.
    bool running_ = false;
    // An offer of room is posted and has not run yet.
    bool roomAnnounced_ = false;
};
