// A plug-in whose factory knows no driver for our type id.

#include "platform/midi/Driver.h"

extern "C" {
__attribute__((
    visibility("default"))) extern const vnl::midi::DriverPluginInfo VNLMIDIDriverPluginInfo{
    vnl::midi::kDriverInterfaceVersion, "NewRefusingMIDIDriver"};

__attribute__((visibility("default"))) vnl::midi::Driver* NewRefusingMIDIDriver(
    const char*, vnl::midi::DriverHost*) {
    return nullptr;
}
}
