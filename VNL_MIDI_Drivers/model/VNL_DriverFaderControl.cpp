#include "VNL_MIDI_Drivers/model/VNL_DriverFaderControl.h"

VNL_DriverFaderControl::VNL_DriverFaderControl(std::uint32_t type, ControlName name,
                                               VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                               VNL_DriverLayer* layer, std::uint32_t group,
                                               std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(type, std::move(name), model, keyset, layer, group, index,
                                  respondsToMIDI, true) {}

VNL_DriverFaderControl::VNL_DriverFaderControl(const vnl::plist::Dict& dictionary,
                                               VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                               VNL_DriverLayer* layer, std::uint32_t group,
                                               std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverContinuousControl(dictionary, model, keyset, layer, group, index, respondsToMIDI,
                                  true) {}
