#pragma once
// Who an application is, in the terms keysets use: a bundle identifier, a
// four-character signature and a short version.
//
// On this desktop the bundle identifier is the application's desktop-entry id
// (the entry's file name without ".desktop", "org.gnome.Nautilus"); the
// signature and the short version come from the entry's X-AppSignature and
// X-AppVersion keys. An application without an entry keeps the name its
// windows give (WM_CLASS), the signature "????" and no version.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/plist/Value.h"

namespace vnl::workspace {

inline constexpr std::uint32_t kNoSignature = plist::kUnknownFourCC;  // "????"
inline constexpr pid_t kNoProcess = -1;

struct AppIdentity {
    std::string bundleId;  // empty when nothing names the application (no window)
    std::uint32_t signature = kNoSignature;
    std::string shortVersion{};  // empty when the entry gives none
    std::string name{};          // what users read: the entry's Name, else the window's class
    pid_t pid = kNoProcess;      // kNoProcess when the window does not tell

    // The same application: the same identifier in the same process.
    bool sameApplication(const AppIdentity& other) const {
        return bundleId == other.bundleId && pid == other.pid;
    }
    bool operator==(const AppIdentity&) const = default;
};

}  // namespace vnl::workspace
