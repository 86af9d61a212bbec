// GNOME's enabled-extensions setting as gsettings prints it, with any text in
// its place and any extension name: adding names the extension (where the
// text is a list at all), taking out leaves no mention of it, and neither
// grows the text by more than the one entry.

#include <cstdlib>
#include <string>

#include "platform/gnome/EnabledExtensionList.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::gnome::EnabledExtensionList;

constexpr std::uint8_t kMaxNameLength = 64;
// An entry's quotes and separator beside the name, and the brackets of a
// list made from nothing.
constexpr std::size_t kEntryExtra = 6;

std::string text(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const std::string uuid = text(input.take(input.byte() % kMaxNameLength));
    const std::string list = text(input.take(input.remaining()));

    const std::string added = EnabledExtensionList::with(list, uuid);
    if (list.ends_with("]") && !EnabledExtensionList::names(added, uuid)) {
        std::abort();
    }
    if (added.size() > list.size() + uuid.size() + kEntryExtra) {
        std::abort();
    }
    for (const std::string& from : {list, added}) {
        const std::string left = EnabledExtensionList::without(from, uuid);
        if (EnabledExtensionList::names(left, uuid) || left.size() > from.size()) {
            std::abort();
        }
    }
    return 0;
}
