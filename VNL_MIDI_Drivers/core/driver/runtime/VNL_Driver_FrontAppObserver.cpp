/*
 * Keeps a record of the front application's bundle identifier, signature and short version, plus a
 * changed mark that the driver polls. observe fills the record from the workspace, installs
 * newFrontApp as the activation handler and sets the mark. Each activation overwrites the record
 * through collectFrontAppInfo and sets the mark again. The CFWorkspace_ functions read the record,
 * and only CFWorkspace_FrontApplicationSignatureAndID consumes the mark. Until observe runs, the
 * record holds empty strings and kNoSignature and the mark is clear.
 */
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"

#include <algorithm>
#include <vector>

#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/workspace/Workspace.h"

VNL_Driver_FrontAppObserver::VNL_Driver_FrontAppObserver(
    std::unique_ptr<vnl::workspace::Workspace> workspace)
    : workspace_(std::move(workspace)) {}

VNL_Driver_FrontAppObserver::~VNL_Driver_FrontAppObserver() {
    if (workspace_ && observing_) {
        // The handler captures this. Clearing it stops the workspace, which lives on until the
        // members are destroyed, from calling into an observer that is being torn down.
        workspace_->setFrontAppHandler({});
    }
}

void VNL_Driver_FrontAppObserver::observe() {
    if (workspace_ && workspace_->available()) {
        collectFrontAppInfo(workspace_->frontApplication());
        workspace_->setFrontAppHandler(
            [this](const vnl::workspace::AppIdentity& application) { newFrontApp(application); });
        observing_ = true;
    } else {
        vnl::log::info(
            "front application: no desktop to follow; the selected keyset stays as it is");
    }
    // This is set even without a desktop. The first CFWorkspace_FrontApplicationSignatureAndID
    // then answers true once, with an empty bundle identifier and kNoSignature.
    frontAppChanged_ = true;
}

void VNL_Driver_FrontAppObserver::newFrontApp(const vnl::workspace::AppIdentity& application) {
    collectFrontAppInfo(application);
    frontAppChanged_ = true;
}

void VNL_Driver_FrontAppObserver::collectFrontAppInfo(
    const vnl::workspace::AppIdentity& application) {
    bundleID_ = application.bundleId;
    signature_ = application.signature;
    shortVersion_ = application.shortVersion;
    vnl::log::debug("front application: \"%s\" (signature %s, version \"%s\")", bundleID_.c_str(),
                    vnl::plist::fourCCToString(signature_).c_str(), shortVersion_.c_str());
}

bool VNL_Driver_FrontAppObserver::findRunningAppWithID(std::string_view bundleIdentifier,
                                                       std::uint32_t /*signature*/) const {
    if (!workspace_ || bundleIdentifier.empty()) {
        return false;
    }
    const std::vector<vnl::workspace::AppIdentity> running = workspace_->runningApplications();
    // A match needs both the identifier and a name other than the helper's. If only
    // "universalaccessd" runs under that identifier, the answer is false.
    return std::any_of(running.begin(), running.end(), [&](const auto& application) {
        return application.bundleId == bundleIdentifier &&
               application.name != kAccessibilityHelperName;
    });
}

void CFWorkspace_StartObservingFrontApplication(VNL_Driver_FrontAppObserver* observer,
                                                const FrontAppChangedCallback& /*callback*/) {
    if (observer) {
        observer->observe();
    }
}

std::uint32_t CFWorkspace_FrontApplicationSignature(const VNL_Driver_FrontAppObserver* observer) {
    return observer ? observer->signature() : VNL_Driver_FrontAppObserver::kNoSignature;
}

bool CFWorkspace_FrontApplicationBundleID(const VNL_Driver_FrontAppObserver* observer,
                                          std::string& bundleIdentifier) {
    // An empty bundle identifier counts as no front application, so the output is left as it was.
    if (!observer || observer->bundleID().empty()) {
        return false;
    }
    bundleIdentifier = observer->bundleID();
    return true;
}

bool CFWorkspace_FrontApplicationSignatureAndID(VNL_Driver_FrontAppObserver* observer,
                                                std::uint32_t& signature,
                                                std::string& bundleIdentifier) {
    if (!observer || !observer->frontAppChanged()) {
        return false;
    }
    // The mark is cleared before the outputs are filled. Two activations before one call give a
    // single true answer, carrying the later application.
    observer->setFrontAppChanged(false);
    signature = observer->signature();
    bundleIdentifier = observer->bundleID();
    return true;
}

bool CFWorkspace_FrontApplicationShortVersion(const VNL_Driver_FrontAppObserver* observer,
                                              std::string& version) {
    if (!observer || observer->shortVersion().empty()) {
        return false;
    }
    version = observer->shortVersion();
    return true;
}

// A null identifier is refused here, before it would be turned into a string_view.
bool IsAplicationRunning(const VNL_Driver_FrontAppObserver* observer, const char* bundleIdentifier,
                         std::uint32_t signature) {
    return observer && bundleIdentifier &&
           observer->findRunningAppWithID(bundleIdentifier, signature);
}
