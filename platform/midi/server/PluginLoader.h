#pragma once
// Opens every driver plug-in (*.so) of a folder, in name order. A plug-in that
// fails is logged with its path and skipped; the others still load.

#include <string>
#include <vector>

#include "platform/midi/server/DriverPlugin.h"

namespace vnl::midi {

class PluginLoader {
  public:
    static std::vector<DriverPlugin> loadFolder(const std::string& folder);
};

}  // namespace vnl::midi
