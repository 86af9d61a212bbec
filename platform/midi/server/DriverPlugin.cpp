/*
 * Loads a driver plug-in's shared object, checks the info record it exports and resolves the
 * factory function that record names; create later calls that factory for this system's type id.
 * open walks a fixed chain of checks, and each failure is logged with the path and answered with
 * nullopt, at which point the handle's Closer unloads the object again.
 */
#include "platform/midi/server/DriverPlugin.h"

#include <filesystem>

#include "platform/log/Log.h"

namespace vnl::midi {

DriverPlugin::DriverPlugin(std::string path, std::string name, std::string factoryName,
                           std::unique_ptr<void, Closer> handle, DriverFactory factory)
    : path_(std::move(path)),
      name_(std::move(name)),
      factoryName_(std::move(factoryName)),
      handle_(std::move(handle)),
      factory_(factory) {}

std::optional<DriverPlugin> DriverPlugin::open(const std::string& path) {
    // RTLD_NOW resolves every symbol while loading, so a plug-in with an unresolved symbol fails
    // here rather than in a later call; RTLD_LOCAL keeps its symbols from serving other plug-ins.
    std::unique_ptr<void, Closer> handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) {
        // dlerror can give null; the log then says "unknown error".
        const char* reason = dlerror();
        log::error("MIDI driver plug-in %s cannot be loaded: %s; skipped", path.c_str(),
                   reason ? reason : "unknown error");
        return std::nullopt;
    }
    const auto* info =
        static_cast<const DriverPluginInfo*>(dlsym(handle.get(), kDriverPluginInfoSymbol));
    if (!info) {
        log::error("MIDI driver plug-in %s exports no %s; skipped", path.c_str(),
                   kDriverPluginInfoSymbol);
        return std::nullopt;
    }
    // Only an exact match of the interface version is accepted, older and newer alike are refused.
    if (info->interfaceVersion != kDriverInterfaceVersion) {
        log::error("MIDI driver plug-in %s was built for driver interface %u, not %u; skipped",
                   path.c_str(), info->interfaceVersion, kDriverInterfaceVersion);
        return std::nullopt;
    }
    // Both a null name and an empty one are refused before dlsym is asked.
    if (!info->factoryName || !info->factoryName[0]) {
        log::error("MIDI driver plug-in %s names no factory function; skipped", path.c_str());
        return std::nullopt;
    }
    std::string factoryName(info->factoryName);
    auto factory = reinterpret_cast<DriverFactory>(dlsym(handle.get(), factoryName.c_str()));
    if (!factory) {
        log::error("MIDI driver plug-in %s has no factory function %s; skipped", path.c_str(),
                   factoryName.c_str());
        return std::nullopt;
    }
    // The stem drops the folder and the last extension: ".../drivers/usb.so" gives "usb".
    std::string name = std::filesystem::path(path).stem().string();
    return DriverPlugin(path, std::move(name), std::move(factoryName), std::move(handle), factory);
}

std::unique_ptr<Driver> DriverPlugin::create(DriverHost& host) const {
    // The returned pointer is owned from here on; a null one is logged and returned as nullptr.
    std::unique_ptr<Driver> driver(factory_(kDriverTypeId, &host));
    if (!driver) {
        log::error("MIDI driver plug-in %s: %s made no driver for the type %s; skipped",
                   path_.c_str(), factoryName_.c_str(), kDriverTypeId);
    }
    return driver;
}

}  // namespace vnl::midi
