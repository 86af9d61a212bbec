#pragma once
// The product's driver: the Ethernet driver with the Tessel device's names and
// the main unit's identity request. The plug-in's factory builds it.

#include <memory>
#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"

class TesselEtherMIDIDriver : public VNL_EtherMidiDriverBase {
  public:
    static constexpr char kBundleID[] = "com.varnel.tesselAmberDriver";
    static constexpr const char* kPreferencesDomain = vnl::common::VNL_PreferencesDomain;

    // Reads the address from `preferences` (the configuration application's
    // domain). manualClock: see VNLMIDIDriverBase.
    TesselEtherMIDIDriver(vnl::midi::DriverHost& host,
                          std::unique_ptr<vnl::prefs::Domain> preferences,
                          std::unique_ptr<vnl::power::PowerSource> power,
                          const vnl::runloop::Clock* manualClock = nullptr);
    ~TesselEtherMIDIDriver() override;

    // The product I/O processor.
    std::unique_ptr<VNL_IOProcessor> MakeIOProcessor() override;
    // A connection that comes up (again) makes the product I/O processor
    // identify the unit afresh.
    void Connected(bool up) override;
    // Writes the identity request straight to the transport.
    void RequestVNLDeviceID() override;
    std::string GetBoxName() override { return "Tessel Ethernet"; }
    std::string GetPublicCableName() override { return "Tessel"; }
    std::string GetBundleID() override { return kBundleID; }
    std::string GetImageName() override { return "TesselQV"; }
};
