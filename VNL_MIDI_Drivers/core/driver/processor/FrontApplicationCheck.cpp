/*
 * Polls the front application on a countdown and keeps edit mode and the selected keyset in step
 * with it. Check reads the front application's signature and bundle identifier. It leaves edit
 * mode when the configuration application has left the front, and enters edit mode when that
 * application arrives. Otherwise it releases what the surface holds and switches to the keyset
 * KeysetOf picks; forced_ makes the next switch happen even when the index is unchanged.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/FrontApplicationCheck.h"

#include <optional>
#include <string>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

bool FrontApplicationCheck::Due(bool settled) {
    // Settled, the whole kRuns is taken at once, so every call is due; otherwise only every
    // kRuns-th call is.
    countdown_ -= settled ? kRuns : 1;
    if (countdown_ > 0) {
        return false;
    }
    countdown_ = kRuns;
    return true;
}

void FrontApplicationCheck::Check() {
    VNL_DriverModelData* model = processor_.Model();
    if (!model) {
        return;
    }
    processor_.Services().OwnerLock().Refresh(model);
    std::uint32_t signature = VNL_Driver_FrontAppObserver::kNoSignature;
    std::string bundleIdentifier;
    if (!CFWorkspace_FrontApplicationSignatureAndID(context_.FrontAppObserver(), signature,
                                                    bundleIdentifier)) {
        return;
    }
    EditorReports& editor = processor_.Services().Editor();
    const bool wasEdit = editor.EditorInFront();
    if (wasEdit && signature != processor_.EditorSignature()) {
        editor.SetEditorInFront(false);
        vnl::log::info("edit mode: the configuration application went to the back");
    }
    if (editor.EditorInFront()) {
        return;
    }
    if (signature == processor_.EditorSignature()) {
        EnterEditMode();
        forced_ = false;
        return;
    }
    // What the surface holds (keys, a drag) was meant for the application
    // that went to the back, even when the new one shares its keyset.
    context_.Terminations().RunTerminator();
    const std::optional<std::uint32_t> next =
        keysets_.KeysetOf(*model, signature, bundleIdentifier);
    if (!next) {
        return;
    }
    // Coming back from edit mode always reselects, because EnterEditMode replaced the selection
    // with the current control's keyset.
    if (forced_ || *next != model->SelectedKeysetIndex() || wasEdit) {
        model->SetSelectedKeysetIndex(*next);
        const VNL_DriverKeyset* keyset = model->KeysetAt(*next);
        vnl::log::info("front application \"%s\" (%s): keyset %u \"%s\"", bundleIdentifier.c_str(),
                       vnl::plist::fourCCToString(signature).c_str(), *next,
                       keyset ? keyset->Name().c_str() : "");
    }
    forced_ = false;
}

// Whatever the old keyset holds is let go first: the user is about to edit,
// not to type.
void FrontApplicationCheck::EnterEditMode() {
    processor_.Services().Editor().SetEditorInFront(true);
    vnl::log::info("edit mode: the configuration application is in front");
    context_.Terminations().RunTerminator();
    processor_.SendCurrentControlInfoMessage();
    // Model is non-null here, since Check returned early without one.
    processor_.Model()->SetSelectedKeysetIndex(processor_.CurrentControl().keyset);
}
