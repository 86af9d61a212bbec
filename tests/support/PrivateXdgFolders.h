#pragma once
// Private XDG runtime, config, state and data folders for one test: the
// message ports, the preference domains, the logs and the installed files
// (the support folder, the drivers) it makes are its own, so parallel runs
// never meet and nothing lands in the user's home. The old values come back at the end and the
// folders are removed.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vnl::test_support {

class PrivateXdgFolders {
  public:
    PrivateXdgFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vnl-xdg-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        root_ = pattern;
        for (const char* name :
             {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        std::filesystem::create_directories(config());
        std::filesystem::create_directories(state());
        std::filesystem::create_directories(runtime());
        std::filesystem::create_directories(data());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config().c_str(), 1);
        setenv("XDG_STATE_HOME", state().c_str(), 1);
        setenv("XDG_DATA_HOME", data().c_str(), 1);
    }

    ~PrivateXdgFolders() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    PrivateXdgFolders(const PrivateXdgFolders&) = delete;
    PrivateXdgFolders& operator=(const PrivateXdgFolders&) = delete;

    std::filesystem::path runtime() const { return root_ / "runtime"; }
    std::filesystem::path config() const { return root_ / "config"; }
    std::filesystem::path state() const { return root_ / "state"; }
    std::filesystem::path data() const { return root_ / "data"; }

  private:
    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vnl::test_support
