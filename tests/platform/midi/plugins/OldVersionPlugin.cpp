// A plug-in built for another version of the driver interface.

#include "platform/midi/Driver.h"

extern "C" {
__attribute__((
    visibility("default"))) extern const vnl::midi::DriverPluginInfo VNLMIDIDriverPluginInfo{
    vnl::midi::kDriverInterfaceVersion + 1, "NewOldMIDIDriver"};

__attribute__((visibility("default"))) vnl::midi::Driver* NewOldMIDIDriver(const char*,
                                                                           vnl::midi::DriverHost*) {
    return nullptr;
}
}
