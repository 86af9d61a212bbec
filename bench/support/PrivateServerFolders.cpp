/*
 * Builds a throwaway folder tree under the system's temporary directory and points this process's
 * XDG, JACK and D-Bus variables at it, so that a child started afterwards inherits them. The
 * object must therefore be made before the server is spawned, and the destructor removes the whole
 * tree.
 */
#include "bench/support/PrivateServerFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace vnl::bench {

namespace fs = std::filesystem;

PrivateServerFolders::PrivateServerFolders(const std::string& name, const fs::path& plugin) {
    std::string pattern = (fs::temp_directory_path() / ("vnl-" + name + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in place and makes the folder with owner-only access; on failure
    // root_ stays empty, ready() reports false and no variable is set.
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    root_ = pattern;
    const fs::path drivers = root_ / "data/vnl/MIDI Drivers";
    fs::create_directories(drivers);
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "run");
    // The runtime folder is kept owner-only; replace sets exactly owner read, write and execute
    // whatever the umask gave.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(plugin, drivers / plugin.filename());
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    // A server name tied to this process id, together with autostart switched off above, so no
    // shared JACK server is picked or started.
    setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vnl/system_bus_socket", 1);
}

PrivateServerFolders::~PrivateServerFolders() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // failure is dropped.
    fs::remove_all(root_, ignored);
}

}  // namespace vnl::bench
