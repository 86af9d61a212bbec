/*
 * Finds the keyset for the front application through the model's lookup by signature and bundle
 * identifier. Before that lookup, an application with no signature whose bundle identifier is
 * kFinalCutProXBundleID makes the built-in procedure record learn its version.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/FrontApplicationKeysets.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/BuiltInProcedureRecord.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

std::optional<std::uint32_t> FrontApplicationKeysets::KeysetOf(
    const VNL_DriverModelData& model, std::uint32_t signature,
    const std::string& bundleIdentifier) {
    if (signature == VNL_Driver_FrontAppObserver::kNoSignature &&
        bundleIdentifier == VNL_DriverKeyset::kFinalCutProXBundleID) {
        LearnFCPXVersion();
    }
    return model.KeysetIndexForApplication(signature, bundleIdentifier);
}

void FrontApplicationKeysets::LearnFCPXVersion() {
    std::string version;
    if (!CFWorkspace_FrontApplicationShortVersion(context_.FrontAppObserver(), version)) {
        return;
    }
    // A short version of "10.2.4" records kFCPXVersion10_2, and "10.4" records kFCPXOtherVersion.
    // When no version can be read, the recorded version is left as it was.
    if (version.starts_with("10.2")) {
        procedures_.SetFCPXVersion(BuiltInProcedureState::kFCPXVersion10_2);
    } else if (version.starts_with("10.3")) {
        procedures_.SetFCPXVersion(BuiltInProcedureState::kFCPXVersion10_3);
    } else {
        procedures_.SetFCPXVersion(BuiltInProcedureState::kFCPXOtherVersion);
    }
}
