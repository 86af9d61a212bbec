/*
 * After the base rename, the model is told the encoder's keyset, layer index, group and index so
 * that it can redraw the encoder-name lines. This is skipped when the control has no model, keyset
 * or layer.
 */
#include "VNL_MIDI_Drivers/model/VNL_DriverEncoderControl.h"

#include "VNL_MIDI_Drivers/model/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

void VNL_DriverEncoderControl::SetUserName(std::string_view name) {
    VNL_DriverControl::SetUserName(name);
    VNL_DriverModelData* model = Owner();
    if (model && keyset_ && layer_) {
        model->EncoderUserNameChanged(keyset_, layer_->LayerIndex(), group_, index_);
    }
}
