#pragma once
// The driver's record of the application in front: bundle identifier,
// signature, short version and a changed mark. The workspace's activation
// notice refreshes the record; nothing else happens until the I/O processor's
// periodic check asks for it, so the notice costs the driver nothing.
//
// One observer per driver, reached through the driver's context; it follows
// the workspace on the driver I/O executor, where every reader runs too. The
// record is refreshed whole before the mark is set, so a reader that sees the
// mark always reads the application that set it.
//
// The plain functions below are the rest of the driver's way to the record;
// each takes the context's observer and answers as if nothing were in front
// when there is none (a driver built without a desktop, a test).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/workspace/AppIdentity.h"

namespace vnl::workspace {
class Workspace;
}

class VNL_Driver_FrontAppObserver {
  public:
    // The signature of an application that gives none: "????".
    static constexpr std::uint32_t kNoSignature = vnl::workspace::kNoSignature;
    // A helper process that may share an application's identifier without
    // being that application; it never counts as the application running.
    static constexpr char kAccessibilityHelperName[] = "universalaccessd";

    // Follows the given workspace; call on the workspace's loop.
    explicit VNL_Driver_FrontAppObserver(std::unique_ptr<vnl::workspace::Workspace> workspace);
    ~VNL_Driver_FrontAppObserver();
    VNL_Driver_FrontAppObserver(const VNL_Driver_FrontAppObserver&) = delete;
    VNL_Driver_FrontAppObserver& operator=(const VNL_Driver_FrontAppObserver&) = delete;

    // Records the application in front now, sets the changed mark (so that the
    // first check after start acts) and starts following activations.
    void observe();
    // An activation: the record is refreshed, then the mark is set.
    void newFrontApp(const vnl::workspace::AppIdentity& application);
    // Fills the whole record from the application: one without a signature
    // gets "????", one without a version none; nothing is kept from the
    // application before it.
    void collectFrontAppInfo(const vnl::workspace::AppIdentity& application);
    // Whether an application with this bundle identifier runs (the signature
    // plays no part: on this desktop the identifier names the application).
    bool findRunningAppWithID(std::string_view bundleIdentifier, std::uint32_t signature) const;

    const std::string& bundleID() const { return bundleID_; }
    void setBundleID(std::string bundleIdentifier) { bundleID_ = std::move(bundleIdentifier); }
    const std::string& shortVersion() const { return shortVersion_; }
    void setShortVersion(std::string version) { shortVersion_ = std::move(version); }
    std::uint32_t signature() const { return signature_; }
    void setSignature(std::uint32_t signature) { signature_ = signature; }
    bool frontAppChanged() const { return frontAppChanged_; }
    void setFrontAppChanged(bool changed) { frontAppChanged_ = changed; }

  private:
    std::unique_ptr<vnl::workspace::Workspace> workspace_;
    std::string bundleID_;      // empty: none
    std::string shortVersion_;  // empty: none
    std::uint32_t signature_ = kNoSignature;
    bool frontAppChanged_ = false;
    bool observing_ = false;
};

// Handed to the observer when observation starts; the observer never calls it.
using FrontAppChangedCallback = std::function<void(std::uint32_t, std::string_view)>;

// Starts the observer (none: nothing happens). The callback is accepted and
// never called: changes are picked up by asking.
void CFWorkspace_StartObservingFrontApplication(VNL_Driver_FrontAppObserver* observer,
                                                const FrontAppChangedCallback& callback);
// The recorded signature; "????" without an observer.
std::uint32_t CFWorkspace_FrontApplicationSignature(const VNL_Driver_FrontAppObserver* observer);
// True and the recorded bundle identifier when there is one.
bool CFWorkspace_FrontApplicationBundleID(const VNL_Driver_FrontAppObserver* observer,
                                          std::string& bundleIdentifier);
// True once per change: clears the mark and hands out the signature and the
// bundle identifier (possibly empty); false, outputs untouched, otherwise.
bool CFWorkspace_FrontApplicationSignatureAndID(VNL_Driver_FrontAppObserver* observer,
                                                std::uint32_t& signature,
                                                std::string& bundleIdentifier);
// True and the recorded short version when there is one.
bool CFWorkspace_FrontApplicationShortVersion(const VNL_Driver_FrontAppObserver* observer,
                                              std::string& version);
// Whether the application with this bundle identifier runs.
bool IsAplicationRunning(const VNL_Driver_FrontAppObserver* observer, const char* bundleIdentifier,
                         std::uint32_t signature);
