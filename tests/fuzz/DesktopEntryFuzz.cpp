// Desktop entries as any installed application (or anyone who can write into
// the user's data folders) may write them: whatever the text, reading it
// either refuses it or gives values no longer than the text itself.

#include <string_view>

#include "platform/workspace/DesktopEntry.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entry = vnl::workspace::DesktopEntry::parse(text, "org.example.Fuzzed");
    if (!entry) {
        return 0;
    }
    vnl::fuzz::require(size <= vnl::workspace::DesktopEntry::kMaxFileSize);
    vnl::fuzz::require(entry->name().size() <= size);
    vnl::fuzz::require(entry->startupWMClass().size() <= size);
    vnl::fuzz::require(entry->shortVersion().size() <= size);
    const vnl::workspace::AppIdentity identity = entry->identity();
    vnl::fuzz::require(identity.bundleId == "org.example.Fuzzed");
    return 0;
}
