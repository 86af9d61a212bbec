/*
 * The lock needs three things at once: the model has an owner keyset, its owner application runs,
 * and the selected keyset is not the one the owner's bundle identifier maps to. Input asks whether
 * the owner runs on every call, while host messages use the answer Refresh stored.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/OwnerKeysetLock.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/services/KeysetActivation.h"

void OwnerKeysetLock::Refresh(VNL_DriverModelData* model) {
    // With no model or no owner keyset, false is stored and the activation is never asked.
    ownerApplicationRunning_ = model && model->HasOwnerKeyset() && OwnerRuns(*model);
}

bool OwnerKeysetLock::HoldsForInput(VNL_DriverModelData* model) const {
    return model && model->HasOwnerKeyset() && OwnerRuns(*model) && OtherKeysetSelected(*model);
}

bool OwnerKeysetLock::HoldsForHost(VNL_DriverModelData& model) const {
    return ownerApplicationRunning_ && model.HasOwnerKeyset() && OtherKeysetSelected(model);
}

bool OwnerKeysetLock::OwnerRuns(VNL_DriverModelData& model) const {
    return context_.Activation().IsAplicationRunning(model.OwnerBundleID().c_str(),
                                                     model.OwnerSignature());
}

bool OwnerKeysetLock::OtherKeysetSelected(VNL_DriverModelData& model) {
    return model.SelectedKeysetIndex() != model.KeysetIndexForBundleID(model.OwnerBundleID());
}
