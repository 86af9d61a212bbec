/*
 * Builds the index by walking the folders in search-path order and recording a stamp for each
 * folder visited, including missing ones, so that changed() can tell when to read again.
 * Subfolders add their names to the id with "-". readFile keeps only the first file of each id,
 * and read() then maps ids and window classes to positions in entries_. Lookups hand out pointers
 * into entries_, which the next read() replaces.
 */
#include "platform/workspace/DesktopEntryIndex.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/prefs/XdgFolders.h"

namespace vnl::workspace {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".desktop";
constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // Only ASCII A-Z are lowered; bytes of other characters pass unchanged.
    std::ranges::transform(out, out.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return out;
}

// XDG locations must be absolute; a relative setting is ignored, as the
// XDG base-directory rules require.
std::string absoluteSetting(const char* name) {
    const char* value = std::getenv(name);
    // An unset, empty or relative value such as "share:/usr/share" gives "", which callers treat
    // as unset.
    return value != nullptr && value[0] == '/' ? value : "";
}

std::optional<std::string> readSmallFile(const fs::path& file) {
    std::error_code error;
    // The size is checked before opening, so a file over the limit is refused unread.
    auto size = fs::file_size(file, error);
    if (error || size > DesktopEntry::kMaxFileSize) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Shrinks to the bytes actually read, in case the file got shorter after its size was taken.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

std::vector<fs::path> DesktopEntryIndex::standardFolders() {
    std::vector<fs::path> folders;
    // The user's folder comes first, so its entries shadow the system's entries of the same id.
    std::string dataHome = prefs::XdgFolders::dataHome();
    if (!dataHome.empty()) {
        folders.emplace_back(fs::path(dataHome) / "applications");
    }
    std::string dataDirs = absoluteSetting("XDG_DATA_DIRS");
    // "/opt/share::rel:/usr/share" yields /opt/share/applications and /usr/share/applications;
    // empty and relative parts are skipped.
    std::string_view rest = dataDirs.empty() ? kDefaultDataDirs : std::string_view(dataDirs);
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (!folder.empty() && folder.front() == '/') {
            folders.emplace_back(fs::path(folder) / "applications");
        }
    }
    return folders;
}

DesktopEntryIndex::DesktopEntryIndex(std::vector<fs::path> folders) : folders_(std::move(folders)) {
    read();
}

void DesktopEntryIndex::refresh() {
    // Compares each recorded folder's existence and modification time, and reads everything again
    // only when one differs.
    if (changed()) {
        read();
    }
}

const DesktopEntry* DesktopEntryIndex::byId(std::string_view id) const {
    auto found = byId_.find(std::string(id));
    // The map holds a position in entries_; the pointer stays valid until the next read().
    return found != byId_.end() ? &entries_[found->second] : nullptr;
}

const DesktopEntry* DesktopEntryIndex::byStartupWMClass(std::string_view windowClass) const {
    auto found = byWindowClass_.find(std::string(windowClass));
    // An exact class match is tried before the lower-cased one, so "Foo" prefers an entry
    // declaring "Foo" over one declaring "foo".
    if (found == byWindowClass_.end()) {
        found = byLowerWindowClass_.find(lowerAscii(windowClass));
        if (found == byLowerWindowClass_.end()) {
            return nullptr;
        }
    }
    return &entries_[found->second];
}

const DesktopEntry* DesktopEntryIndex::byFileName(std::string_view name) const {
    auto found = byLowerId_.find(lowerAscii(name));
    return found != byLowerId_.end() ? &entries_[found->second] : nullptr;
}

void DesktopEntryIndex::read() {
    entries_.clear();
    byId_.clear();
    byWindowClass_.clear();
    byLowerWindowClass_.clear();
    byLowerId_.clear();
    // Stamps are cleared too, because readFolder records them again as it walks.
    stamps_.clear();
    overLimit_ = false;
    // Every id seen so far, usable or not: the first one found shadows the rest.
    std::unordered_set<std::string> seenIds;
    for (const auto& folder : folders_) {
        // seenIds is shared across all folders, so an id found in an earlier folder shadows the
        // same id in every later one.
        readFolder(folder, "", 0, seenIds);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // emplace keeps the first position for a key, so when two entries lower-case to the same
        // id or declare the same class, the earlier entry wins.
        byId_.emplace(entries_[i].id(), i);
        byLowerId_.emplace(lowerAscii(entries_[i].id()), i);
        if (!entries_[i].startupWMClass().empty()) {
            byWindowClass_.emplace(entries_[i].startupWMClass(), i);
            byLowerWindowClass_.emplace(lowerAscii(entries_[i].startupWMClass()), i);
        }
    }
    if (overLimit_) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "workspace: more than %zu desktop entries on the search path; the rest are "
                        "not read",
                        kMaxEntries);
    }
}

void DesktopEntryIndex::readFolder(const fs::path& folder, const std::string& idPrefix, int depth,
                                   std::unordered_set<std::string>& seenIds) {
    // A missing folder is stamped too, so its later creation counts as a change.
    stamps_.push_back(stampOf(folder));
    if (!stamps_.back().exists) {
        return;
    }
    std::error_code error;
    std::vector<fs::directory_entry> children;
    // A listing error stops the loop; the children gathered before it are still read.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        children.push_back(*it);
    }
    // A fixed order makes "the first entry" the same on every read.
    std::ranges::sort(children, {}, [](const fs::directory_entry& e) { return e.path(); });
    for (const auto& child : children) {
        std::string name = child.path().filename().string();
        if (child.is_directory(error)) {
            // The top folder has depth 0, so subfolders are read down to depth 3:
            // applications/a/b/c/x.desktop gets the id "a-b-c-x".
            if (depth + 1 < kMaxFolderDepth) {
                readFolder(child.path(), idPrefix + name + "-", depth + 1, seenIds);
            }
        } else if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
            readFile(child.path(), idPrefix + name.substr(0, name.size() - kSuffix.size()),
                     seenIds);
        }
    }
}

void DesktopEntryIndex::readFile(const fs::path& file, std::string id,
                                 std::unordered_set<std::string>& seenIds) {
    // A seen id shadows this file even when the seen entry was not usable.
    if (seenIds.contains(id)) {
        return;
    }
    // The limit counts usable entries kept; files past it are skipped and the warning is logged
    // once read() ends.
    if (entries_.size() >= kMaxEntries) {
        overLimit_ = true;
        return;
    }
    auto text = readSmallFile(file);
    // A file that cannot be read or parsed records no id, so a later folder's file of that id can
    // still be taken.
    if (!text) {
        return;
    }
    auto entry = DesktopEntry::parse(*text, id);
    if (!entry) {
        return;
    }
    // The id is recorded before the usable check, so a Hidden=true entry hides system entries of
    // its id.
    seenIds.insert(id);
    if (entry->usable()) {
        entries_.push_back(std::move(*entry));
    }
}

bool DesktopEntryIndex::changed() const {
    return std::ranges::any_of(stamps_, [](const FolderStamp& stamp) {
        FolderStamp now = stampOf(stamp.folder);
        return now.exists != stamp.exists || now.modified != stamp.modified;
    });
}

DesktopEntryIndex::FolderStamp DesktopEntryIndex::stampOf(const fs::path& folder) {
    FolderStamp stamp;
    stamp.folder = folder;
    std::error_code error;
    // An error in the check counts as the folder not existing.
    stamp.exists = fs::is_directory(folder, error);
    if (stamp.exists) {
        stamp.modified = fs::last_write_time(folder, error);
    }
    return stamp;
}

}  // namespace vnl::workspace
