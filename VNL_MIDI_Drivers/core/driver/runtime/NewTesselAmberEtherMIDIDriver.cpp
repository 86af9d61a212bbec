// The plug-in's entry points: the info record the MIDI server reads first and
// the factory it names. These two are the only symbols the plug-in exports.

#include <memory>

#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "VNL_MIDI_Drivers/core/driver/transport/MIDIServerGlue.h"
#include "platform/midi/Driver.h"
#include "platform/power/LogindPowerSource.h"
#include "platform/prefs/FileDomain.h"

extern "C" {

extern const vnl::midi::DriverPluginInfo VNLMIDIDriverPluginInfo;
const vnl::midi::DriverPluginInfo VNLMIDIDriverPluginInfo = {vnl::midi::kDriverInterfaceVersion,
                                                             "NewTesselAmberEtherMIDIDriver"};

vnl::midi::Driver* NewTesselAmberEtherMIDIDriver(const char* driverTypeId,
                                                 vnl::midi::DriverHost* host) {
    if (!vnl::midi::isDriverTypeId(driverTypeId) || !host) {
        return nullptr;
    }
    return std::make_unique<MIDIServerGlue>(
               std::make_unique<TesselEtherMIDIDriver>(
                   *host, vnl::prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain),
                   std::make_unique<vnl::power::LogindPowerSource>()))
        .release();
}
}
