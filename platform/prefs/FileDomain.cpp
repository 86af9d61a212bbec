#include "platform/prefs/FileDomain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/plist/ValueWatch.h"
#include "platform/plist/Xml.h"
#include "platform/prefs/FileBuffer.h"
#include "platform/prefs/WholeFileWriter.h"
#include "platform/prefs/WriteLock.h"
#include "platform/prefs/XdgFolders.h"

namespace vnl::prefs {
namespace {

constexpr std::size_t kMaxNameLength = 200;

// mkdir -p with private permissions for the folders it makes.
bool makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            log::error("Cannot create the preferences folder %s: %s", part.c_str(),
                       std::strerror(errno));
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

enum class FileRead { Missing, Failed, Ok };

// The bytes and the stamp of the version read (taken from the open file, so
// that they belong together whatever replaces the file meanwhile).
FileRead readFile(const std::string& path, std::size_t maxBytes, FileBuffer& out,
                  FileStamp& stamp) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        stamp = errno == ENOENT ? FileStamp::missing() : FileStamp::unknown();
        return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    struct stat st {};
    FileRead result = FileRead::Failed;
    stamp = FileStamp::unknown();
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= maxBytes) {
        stamp = FileStamp::of(st);
        const auto size = static_cast<std::size_t>(st.st_size);
        result = out.map(fd, size) || out.readAll(fd, size, maxBytes) ? FileRead::Ok
                                                                      : FileRead::Failed;
    }
    ::close(fd);
    return result;
}

// What a watch waits for usually sits near the start of the file (the
// application stores the unit's address before its keysets): the head is read
// and told first, so that the watch hears of it long before a large file is
// read whole. The reading of the head ends in an error where it was cut off;
// only what it told counts, and the full reading tells it again.
constexpr std::size_t kHeadBytes = 64u * 1024u;

void tellFromHead(const std::string& path, const plist::ReadOptions& options) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return;
    }
    std::string head;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) > kHeadBytes) {
        head.resize(kHeadBytes);
        ssize_t n = 0;
        do {
            n = ::pread(fd, head.data(), head.size(), 0);
        } while (n < 0 && errno == EINTR);
        head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    if (!head.empty()) {
        (void)plist::readXml(head, options);
    }
}

// A damaged file's copy is named after the local time it was set aside;
// names taken already (several in one second) get a number after it.
constexpr int kMaxAsideAttempts = 100;

std::string timestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[sizeof "2000-01-01-000000"];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    return text;
}

void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

// A write's temporary file: "." and the domain's file name, then a dot and
// the letters and digits mkostemp puts for its six X.
constexpr char kTemporarySuffix[] = ".XXXXXX";
constexpr std::size_t kUniqueLetters = sizeof kTemporarySuffix - 2;

bool isTemporaryOf(std::string_view file, std::string_view domainFile) {
    const std::size_t stem = 1 + domainFile.size() + 1;
    if (file.size() != stem + kUniqueLetters || file.front() != '.' ||
        file.substr(1, domainFile.size()) != domainFile || file[stem - 1] != '.') {
        return false;
    }
    const std::string_view letters = file.substr(stem);
    return std::all_of(letters.begin(), letters.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

bool FileDomain::isValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength ||
        !std::isalnum(static_cast<unsigned char>(name[0])) ||
        name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

std::unique_ptr<FileDomain> FileDomain::open(std::string_view name, Memory memory) {
    if (!isValidName(name)) {
        log::error("Refused the preference domain name \"%.*s\"", static_cast<int>(name.size()),
                   name.data());
        return nullptr;
    }
    return std::unique_ptr<FileDomain>(new FileDomain(std::string(name), memory));
}

FileDomain::FileDomain(std::string name, Memory memory) : name_(std::move(name)), memory_(memory) {}

std::string FileDomain::configDirectory() {
    return XdgFolders::configHome();
}

std::string FileDomain::path() const {
    const std::string dir = configDirectory();
    return dir.empty() ? std::string() : dir + "/" + name_ + ".plist";
}

std::string FileDomain::lockPath() const {
    return configDirectory() + "/." + name_ + ".plist.lock";
}

namespace {
constexpr std::size_t kMaxDomainBytes = 512u * 1024u * 1024u;
}  // namespace

FileDomain::Reading& FileDomain::current(Reading& fresh, const plist::ValueWatch* watch) const {
    const std::string file = path();
    if (memory_ == Memory::LastReading && kept_ && kept_->path == file &&
        kept_->stamp == FileStamp::ofPath(file)) {
        if (watch && kept_->state == Load::Ok) {
            plist::tellWatch(kept_->values, *watch);
        }
        return *kept_;
    }
    // Emplaced from a value: clang decides whether Reading is default-constructible
    // while FileDomain is still being defined, where it is not yet.
    Reading& into = memory_ == Memory::LastReading ? kept_.emplace(Reading{}) : fresh;
    into.path = file;
    into.state = load(file, into, watch);
    return into;
}

FileDomain::Load FileDomain::load(const std::string& file, Reading& into,
                                  const plist::ValueWatch* watch) const {
    into.values = plist::Dict();
    if (file.empty()) {
        into.stamp = FileStamp::unknown();
        return Load::Missing;
    }
    // A domain holds the whole keyset archive: a keyset with an action on every
    // control is about 3 MB of XML, so the reader's general cap would lose
    // models of more than about twenty such keysets.
    plist::ReadOptions options;
    options.maxBytes = kMaxDomainBytes;
    options.watch = watch;
    if (watch) {
        tellFromHead(file, options);
    }
    FileBuffer bytes;
    switch (readFile(file, options.maxBytes, bytes, into.stamp)) {
        case FileRead::Missing:
            return Load::Missing;
        case FileRead::Failed:
            reportUnreadable(file, into.stamp, "Cannot read the preference file " + file);
            return Load::Malformed;
        case FileRead::Ok:
            break;
    }
    plist::ReadResult result = plist::readXml(bytes.view(), options);
    if (!result) {
        reportUnreadable(file, into.stamp,
                         "Preference file " + file + " is malformed (line " +
                             std::to_string(result.error().line) + ": " + result.error().reason +
                             ")");
        return Load::Malformed;
    }
    plist::Value tree = std::move(result).value();
    plist::Dict* root = tree.dict();
    if (root == nullptr) {
        reportUnreadable(file, into.stamp,
                         "Preference file " + file + " is malformed (its root is not a dictionary)");
        return Load::Malformed;
    }
    into.values = std::move(*root);
    return Load::Ok;
}

// Readers that keep nothing read the file at every call: a damaged file is
// reported once, not once per read. The version read is the file's stamp,
// or, when the file could not even be looked at through the open
// descriptor, its stamp by path.
void FileDomain::reportUnreadable(const std::string& file, const FileStamp& version,
                                  const std::string& reason) const {
    const FileStamp seen = version.isUnknown() ? FileStamp::ofPath(file) : version;
    if (seen == reportedUnreadable_) {
        return;
    }
    reportedUnreadable_ = seen;
    log::error("%s; it reads as empty until it is written again", reason.c_str());
}

std::optional<plist::Value> FileDomain::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    Reading fresh;
    Reading& reading = current(fresh);
    plist::Value* found = reading.state == Load::Ok ? reading.values.find(key) : nullptr;
    if (!found) {
        return std::nullopt;
    }
    if (&reading == &fresh) {
        return std::move(*found);
    }
    return *found;
}

plist::Dict FileDomain::dictionary() const {
    std::lock_guard lock(mutex_);
    Reading fresh;
    Reading& reading = current(fresh);
    if (reading.state != Load::Ok) {
        return {};
    }
    return &reading == &fresh ? std::move(fresh.values) : reading.values;
}

plist::Dict FileDomain::watchedDictionary(const plist::ValueWatch& watch) const {
    std::lock_guard lock(mutex_);
    Reading fresh;
    Reading& reading = current(fresh, &watch);
    if (reading.state != Load::Ok) {
        return {};
    }
    return &reading == &fresh ? std::move(fresh.values) : reading.values;
}

bool FileDomain::setValue(std::string_view key, plist::Value value) {
    plist::Dict one;
    one.set(std::string(key), std::move(value));
    return setValues(one);
}

// The new values go into the current reading in place (no copy of a large
// model), with what each key held before, so that a write that fails leaves
// the reading as the file still is.
bool FileDomain::setValues(const plist::Dict& values) {
    std::lock_guard lock(mutex_);
    Reading fresh;
    Reading& reading = current(fresh);
    if (reading.state == Load::Malformed) {
        const std::string first = values.empty() ? std::string() : values.begin()->first;
        log::error("Did not change the preference %s%s of %s: its file is unreadable",
                   first.c_str(), values.size() > 1 ? " and others" : "", name_.c_str());
        return false;
    }
    std::vector<std::pair<std::string_view, std::optional<plist::Value>>> before;
    before.reserve(values.size());
    for (const auto& [key, value] : values) {
        plist::Value* old = reading.values.find(key);
        before.emplace_back(key, old ? std::optional(std::move(*old)) : std::nullopt);
        reading.values.set(key, value);
    }
    const std::optional<FileStamp> stamp = store(reading.values);
    if (!stamp) {
        for (auto undo = before.rbegin(); undo != before.rend(); ++undo) {
            if (undo->second) {
                reading.values.set(std::string(undo->first), std::move(*undo->second));
            } else {
                reading.values.erase(undo->first);
            }
        }
        return false;
    }
    reading.stamp = *stamp;
    reading.state = Load::Ok;
    return true;
}

bool FileDomain::write(const plist::Dict& all) {
    std::lock_guard lock(mutex_);
    const std::optional<FileStamp> stamp = store(all);
    if (!stamp) {
        return false;
    }
    if (memory_ == Memory::LastReading) {
        kept_ = Reading{path(), *stamp, Load::Ok, all};
    }
    return true;
}

bool FileDomain::unreadable() const {
    std::lock_guard lock(mutex_);
    Reading fresh;
    return current(fresh).state == Load::Malformed;
}

// A hard link under the new name, then the old name removed: the damaged
// bytes always have a name, and link() never replaces a file that already
// has the new one.
std::optional<std::string> FileDomain::setAsideUnreadable() {
    std::lock_guard lock(mutex_);
    Reading fresh;
    if (current(fresh).state != Load::Malformed) {
        return std::nullopt;
    }
    const std::string dir = configDirectory();
    const std::string file = path();
    const std::string stem = dir + "/" + name_ + ".damaged-" + timestampNow();
    for (int attempt = 1; attempt <= kMaxAsideAttempts; ++attempt) {
        const std::string aside =
            stem + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".plist";
        if (::link(file.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            log::error("Cannot move the unreadable preference file %s aside: %s", file.c_str(),
                       std::strerror(errno));
            return std::nullopt;
        }
        if (::unlink(file.c_str()) != 0) {
            log::error("Cannot move the unreadable preference file %s aside: %s", file.c_str(),
                       std::strerror(errno));
            ::unlink(aside.c_str());
            return std::nullopt;
        }
        syncDirectory(dir);
        kept_.reset();
        log::info("The unreadable preference file %s is kept as %s; %s starts afresh",
                  file.c_str(), aside.c_str(), name_.c_str());
        return aside;
    }
    log::error("Cannot move the unreadable preference file %s aside: no free name beside it",
               file.c_str());
    return std::nullopt;
}

std::size_t FileDomain::removeAbandonedWrites() {
    std::lock_guard lock(mutex_);
    const std::string dir = configDirectory();
    const std::string domainFile = name_ + ".plist";
    // Held alone while no write of any program is under way; a write that
    // begins meanwhile waits for it.
    std::error_code error;
    if (dir.empty() || !std::filesystem::is_directory(dir, error)) {
        return 0;
    }
    const WriteLock alone = WriteLock::forRemoval(lockPath());
    if (!alone.held()) {
        log::info("The temporary files of %s in %s stay: a write of it is under way",
                  domainFile.c_str(), dir.c_str());
        return 0;
    }
    std::filesystem::directory_iterator entries(dir, error);
    std::size_t removed = 0;
    std::uintmax_t bytes = 0;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        std::error_code ignored;
        if (!isTemporaryOf(entry.path().filename().string(), domainFile) ||
            !entry.is_regular_file(ignored) || entry.is_symlink(ignored)) {
            continue;
        }
        const std::uintmax_t size = entry.file_size(ignored);
        if (::unlink(entry.path().c_str()) != 0) {
            log::error("Cannot remove the temporary preference file %s: %s", entry.path().c_str(),
                       std::strerror(errno));
            continue;
        }
        ++removed;
        bytes += ignored ? 0 : size;
    }
    if (removed > 0) {
        syncDirectory(dir);
        log::info("Removed %zu temporary file(s) of %s, %ju bytes, left in %s by a write that "
                  "was cut short",
                  removed, domainFile.c_str(), bytes, dir.c_str());
    }
    return removed;
}

std::optional<FileStamp> FileDomain::store(const plist::Dict& all) const {
    const std::string dir = configDirectory();
    if (dir.empty()) {
        log::error("Cannot write the preferences %s: no home folder", name_.c_str());
        return std::nullopt;
    }
    if (!makeDirectories(dir)) {
        return std::nullopt;
    }
    const std::string target = dir + "/" + name_ + ".plist";
    // Made before the temporary file, which nothing could remove again if
    // this threw.
    const std::string bytes = plist::writeXml(all);
    // Held until the temporary file is renamed or removed: no other
    // program's start takes it for one a killed write left.
    const WriteLock writing = WriteLock::forWrite(lockPath());
    std::string temp = dir + "/." + name_ + ".plist" + kTemporarySuffix;
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        log::error("Cannot write the preference file %s: %s", target.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat written {};
    bool ok = WholeFileWriter::writeAll(fd, bytes) && fsync(fd) == 0 && fstat(fd, &written) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        log::error("Cannot write the preference file %s: %s", target.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    syncDirectory(dir);
    // Taken after the rename, which changes the file's change time; when
    // another writer's file is already in its place, what was written is not
    // what the file holds.
    const FileStamp now = FileStamp::ofPath(target);
    return !now.isMissing() && now.inode() == written.st_ino ? now : FileStamp::unknown();
}

}  // namespace vnl::prefs
