#pragma once
// The installed desktop entries, looked up by id and by the window class they
// declare (StartupWMClass).
//
// The search path is the XDG one: $XDG_DATA_HOME/applications first, then
// "applications" in each folder of $XDG_DATA_DIRS; the first entry of an id
// wins, so a user's own entry overrides the system's. Entries come and go
// while programs run (an installer adds one): refresh() reads the folders
// again when one of them changed, and is cheap when none did.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/workspace/DesktopEntry.h"

namespace vnl::workspace {

class DesktopEntryIndex {
  public:
    // Limits on what a search path may make this read.
    static constexpr std::size_t kMaxEntries = 20000;
    static constexpr int kMaxFolderDepth = 4;

    // The "applications" folders of the XDG search path, as the environment
    // gives it now.
    static std::vector<std::filesystem::path> standardFolders();

    explicit DesktopEntryIndex(std::vector<std::filesystem::path> folders = standardFolders());

    void refresh();

    // The usable entry of that id, or nullptr.
    const DesktopEntry* byId(std::string_view id) const;
    // The first usable entry whose StartupWMClass is exactly `windowClass`,
    // else the first that is so ignoring ASCII case: a compositor may list an
    // X window under its class lower-cased (KWin of Plasma 5).
    const DesktopEntry* byStartupWMClass(std::string_view windowClass) const;
    // The first usable entry whose id equals `name` ignoring ASCII case:
    // window classes are often a capitalised file name ("Firefox").
    const DesktopEntry* byFileName(std::string_view name) const;

    const std::vector<DesktopEntry>& entries() const { return entries_; }

  private:
    struct FolderStamp {
        std::filesystem::path folder;
        bool exists = false;
        std::filesystem::file_time_type modified;
    };

    void read();
    void readFolder(const std::filesystem::path& folder, const std::string& idPrefix, int depth,
                    std::unordered_set<std::string>& seenIds);
    void readFile(const std::filesystem::path& file, std::string id,
                  std::unordered_set<std::string>& seenIds);
    bool changed() const;
    static FolderStamp stampOf(const std::filesystem::path& folder);

    std::vector<std::filesystem::path> folders_;
    std::vector<FolderStamp> stamps_;
    std::vector<DesktopEntry> entries_;
    std::unordered_map<std::string, std::size_t> byId_;
    std::unordered_map<std::string, std::size_t> byWindowClass_;
    std::unordered_map<std::string, std::size_t> byLowerWindowClass_;
    std::unordered_map<std::string, std::size_t> byLowerId_;
    bool overLimit_ = false;
};

}  // namespace vnl::workspace
