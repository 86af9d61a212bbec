/*
 * Reads and writes the MIDI setup as an XML property list. load reads the whole file and hands it
 * to parse, which checks the version and the devices array. save wraps the devices, writes a
 * temporary file beside the target, flushes it, renames it over the target, then flushes the
 * folder.
 */
#include "platform/midi/server/SetupStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/plist/Xml.h"

namespace vnl::midi {
namespace {

constexpr std::int64_t kVersion = 1;

// Loops because write may take fewer bytes than asked; EINTR retries, while any other error or a
// zero-byte write gives false.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

plist::Array SetupStore::load() const {
    std::ifstream file(path_, std::ios::binary);
    // A missing or unreadable file gives an empty setup without a log line.
    if (!file)
        return {};
    std::stringstream content;
    content << file.rdbuf();
    return parse(content.str());
}

plist::Array SetupStore::parse(std::string_view content) const {
    auto result = plist::readXml(content);
    if (!result) {
        log::error("MIDI setup %s is malformed (line %d: %s); starting with an empty setup",
                   path_.c_str(), result.error().line, result.error().reason.c_str());
        return {};
    }
    const plist::Dict* root = result.value().dict();
    const plist::Array* devices = root ? root->array("devices") : nullptr;
    // A missing devices array and any version other than kVersion, including none, both reject the
    // whole file.
    if (!devices || root->int64("version") != kVersion) {
        log::error("MIDI setup %s is not a setup of version %lld; starting with an empty setup",
                   path_.c_str(), static_cast<long long>(kVersion));
        return {};
    }
    return *devices;
}

bool SetupStore::save(const plist::Array& devices) const {
    std::filesystem::path target(path_);
    std::error_code error;
    // A folder that cannot be made shows up below, as the open of the temporary file failing.
    std::filesystem::create_directories(target.parent_path(), error);
    plist::Dict root;
    root.set("version", plist::Value(kVersion));
    root.set("devices", devices);
    const std::string bytes = plist::writeXml(root);

    const std::string temp = path_ + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        log::error("Cannot write the MIDI setup %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    // fsync runs before rename so the final name never points at content not yet on disk; close is
    // checked because it can also report a write error.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        log::error("Cannot write the MIDI setup %s: %s", path_.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself durable; a failure here is not reported, since
    // the new file is already in place.
    int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace vnl::midi
