#pragma once
// Where a control of the driver's model sits: its owners, its group and index
// within the layer, and whether it sends feedback to the unit. The layer fills
// one from the init-table row of each place; the control factories and every
// control constructor take it whole.

#include <cstdint>

class VNL_DriverKeyset;
class VNL_DriverLayer;
class VNL_DriverModelData;

struct ControlPlace {
    VNL_DriverModelData* model = nullptr;
    VNL_DriverKeyset* keyset = nullptr;
    VNL_DriverLayer* layer = nullptr;
    std::uint32_t group = 0;
    std::uint32_t index = 0;
    // Displays always send their state, whatever this says.
    bool respondsToMIDI = false;
};
