/*
 * Copies the model's selected keyset and layer, leaving group and control unchanged.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/CurrentControlRecord.h"

#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

void CurrentControlRecord::RecordSelection(const VNL_DriverModelData& model) {
    keyset = model.SelectedKeysetIndex();
    layer = model.SelectedLayerIndex();
}
