#pragma once
// The keyset, layer, group and control of the last hardware message
// dispatched (all 0 before the first), or of the control the configuration
// application selected.

#include <cstdint>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

class VNL_DriverModelData;

struct CurrentControlRecord {
    // Runs for every control message: kept inline, and without a model
    // (being built) it asks nothing.
    void Record(const ControlEvent& event, const VNL_DriverModelData* model) {
        if (model) {
            RecordSelection(*model);
        } else {
            keyset = 0;
            layer = 0;
        }
        group = vnl::common::Index(event.group);
        control = event.control;
    }
    // The editor selected a control ('VCtl').
    void Select(std::uint32_t selectedGroup, std::uint32_t selectedControl) {
        group = selectedGroup;
        control = selectedControl;
    }
    void RecordSelection(const VNL_DriverModelData& model);

    std::uint32_t keyset = 0;
    std::uint32_t layer = 0;
    std::uint32_t group = 0;
    std::uint32_t control = 0;
};
