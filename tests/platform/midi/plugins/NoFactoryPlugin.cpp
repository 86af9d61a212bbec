// A plug-in whose info record names a factory function it does not export.

#include "platform/midi/Driver.h"

extern "C" __attribute__((visibility("default")))
const vnl::midi::DriverPluginInfo VNLMIDIDriverPluginInfo{vnl::midi::kDriverInterfaceVersion,
                                                          "NewMissingMIDIDriver"};
