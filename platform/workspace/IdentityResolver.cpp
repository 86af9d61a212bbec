/*
 * resolve() tries the window's hints in a fixed order, and the first that yields an id passes it,
 * with any installed entry of that id, to identityFor. That helper takes the entry's identity when
 * there is one, else keeps the id and names it by the window class. The window's process id is
 * copied in either case.
 */
#include "platform/workspace/IdentityResolver.h"

#include <string_view>

namespace vnl::workspace {
namespace {

constexpr std::string_view kSuffix = ".desktop";

// KDE gives the entry's id, older versions its path; either may end in ".desktop".
std::string desktopIdFromKdeHint(std::string_view hint) {
    // "/usr/share/applications/org.kde.dolphin.desktop" becomes "org.kde.dolphin".
    auto slash = hint.rfind('/');
    if (slash != std::string_view::npos) {
        hint.remove_prefix(slash + 1);
    }
    if (hint.ends_with(kSuffix)) {
        hint.remove_suffix(kSuffix.size());
    }
    return std::string(hint);
}

AppIdentity identityFor(std::string id, const DesktopEntry* entry, const WindowHints& window) {
    AppIdentity identity;
    if (entry != nullptr) {
        identity = entry->identity();
    } else {
        identity.bundleId = std::move(id);
        identity.name = window.wmClassClass.empty() ? identity.bundleId : window.wmClassClass;
    }
    identity.pid = window.pid;
    return identity;
}

}  // namespace

AppIdentity IdentityResolver::resolve(const WindowHints& window) const {
    // A missing window gives the default identity, whose bundle identifier is empty.
    if (!window.present) {
        return {};
    }
    if (!window.appId.empty()) {
        if (const DesktopEntry* entry = index_.byId(window.appId)) {
            return identityFor(window.appId, entry, window);
        }
        // The retry clears appId, so the recursion goes at most one level. For example, the app_id
        // "Firefox" with no entry of that id is looked up as a window class.
        WindowHints asClass = window;
        asClass.appId.clear();
        asClass.wmClassClass = window.appId;
        return resolve(asClass);
    }
    if (!window.gtkApplicationId.empty()) {
        // The GTK id is kept even when no entry of that id is installed.
        return identityFor(window.gtkApplicationId, index_.byId(window.gtkApplicationId), window);
    }
    // The shell's match counts only where an entry of that id is installed:
    // it makes up ids for windows it cannot match.
    if (const DesktopEntry* entry =
            window.desktopEntryId.empty() ? nullptr : index_.byId(window.desktopEntryId)) {
        return identityFor(window.desktopEntryId, entry, window);
    }
    if (!window.kdeDesktopFile.empty()) {
        std::string id = desktopIdFromKdeHint(window.kdeDesktopFile);
        // A hint of only a path or only ".desktop" gives an empty id, and the window-class steps
        // decide.
        if (!id.empty()) {
            const DesktopEntry* entry = index_.byId(id);
            return identityFor(std::move(id), entry, window);
        }
    }
    const DesktopEntry* entry = entryForWindowClass(window);
    // The class names the application, else the instance; with both empty the bundle identifier is
    // empty.
    std::string fallback =
        window.wmClassClass.empty() ? window.wmClassInstance : window.wmClassClass;
    return identityFor(std::move(fallback), entry, window);
}

const DesktopEntry* IdentityResolver::entryForWindowClass(const WindowHints& window) const {
    // Both names are tried for a StartupWMClass match before either is tried as a file name, and
    // the class is tried before the instance in each pass.
    const std::string_view names[] = {window.wmClassClass, window.wmClassInstance};
    for (auto name : names) {
        if (const DesktopEntry* entry = name.empty() ? nullptr : index_.byStartupWMClass(name)) {
            return entry;
        }
    }
    for (auto name : names) {
        if (const DesktopEntry* entry = name.empty() ? nullptr : index_.byFileName(name)) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace vnl::workspace
