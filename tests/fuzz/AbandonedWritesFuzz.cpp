// What the settings folder holds as the configuration application starts:
// files of any name beside the settings file. The writer removes the
// temporary files of its own writes cut short (".<domain>.plist." and six
// letters or digits) and nothing else, whatever the names around them. The
// input is the names, one a line, made as files in a private folder.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "platform/prefs/FileDomain.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDomain[] = "com.varnel.TesselQV";
constexpr std::size_t kMaxNames = 8;
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kUniqueLetters = 6;

fs::path& madeFolder() {
    static fs::path made;
    return made;
}

void removeFolder() {
    std::error_code ignored;
    fs::remove_all(madeFolder(), ignored);
}

// A folder of the target's own, as the settings folder, gone when the target
// ends: no user file is ever touched.
const fs::path& folder() {
    fs::path& made = madeFolder();
    if (made.empty()) {
        std::string pattern = (fs::temp_directory_path() / "vnl-fuzz-prefs-XXXXXX").string();
        vnl::fuzz::require(mkdtemp(pattern.data()) != nullptr);
        made = pattern;
        setenv("XDG_CONFIG_HOME", made.c_str(), 1);
        std::atexit(removeFolder);
    }
    return made;
}

bool leftByAWrite(std::string_view name) {
    const std::string stem = std::string(".") + kDomain + ".plist.";
    if (name.size() != stem.size() + kUniqueLetters || name.substr(0, stem.size()) != stem) {
        return false;
    }
    for (const char c : name.substr(stem.size())) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

bool usableName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = folder();
    const auto domain = vnl::prefs::FileDomain::open(kDomain);
    vnl::fuzz::require(domain != nullptr);
    const fs::path settings = domain->path();
    std::ofstream(settings) << "settings";

    std::set<std::string> names;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && names.size() < kMaxNames) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view name = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (usableName(name) && dir / name != settings) {
            names.emplace(name);
        }
    }
    std::size_t left = 0;
    for (const std::string& name : names) {
        std::ofstream(dir / name) << name;
        left += leftByAWrite(name) ? 1 : 0;
    }

    vnl::fuzz::require(domain->removeAbandonedWrites() == left);
    for (const std::string& name : names) {
        vnl::fuzz::require(fs::exists(dir / name) == !leftByAWrite(name));
    }
    vnl::fuzz::require(fs::exists(settings));

    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
        fs::remove(entry.path(), ignored);
    }
    return 0;
}
