/*
 * Collects the .so files of one folder and sorts their paths, so loading follows name order. Each
 * path then goes through DriverPlugin::open, and only the plug-ins that open are kept.
 */
#include "platform/midi/server/PluginLoader.h"

#include <algorithm>
#include <filesystem>

#include "platform/log/Log.h"

namespace vnl::midi {

std::vector<DriverPlugin> PluginLoader::loadFolder(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // extension() takes only the last suffix, so a file such as libx.so.1 is skipped.
        if (entry.path().extension() == ".so" && entry.is_regular_file(error)) {
            paths.push_back(entry.path().string());
        }
    }
    // A missing folder just means no drivers, and it is not logged.
    if (error && error != std::errc::no_such_file_or_directory) {
        log::error("Cannot read the MIDI drivers folder %s: %s", folder.c_str(),
                   error.message().c_str());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<DriverPlugin> plugins;
    for (const auto& path : paths) {
        if (auto plugin = DriverPlugin::open(path))
            plugins.push_back(std::move(*plugin));
    }
    return plugins;
}

}  // namespace vnl::midi
