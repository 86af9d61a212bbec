// GNOME's lists of extensions as gsettings prints them, with any text in
// their place and any extension name a GVariant string can hold: a list read and written back reads as
// the same entries; adding names the extension and keeps every other entry;
// taking out leaves no entry of that name and every other entry as it was;
// and text that is no list is left as it is.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gnome/EnabledExtensionList.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::gnome::EnabledExtensionList;

constexpr std::uint8_t kMaxNameLength = 64;

std::string text(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

void expect(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    std::string uuid = text(input.take(input.byte() % kMaxNameLength));
    // An extension's name is a GVariant string, which holds no NUL.
    std::erase(uuid, '\0');
    const std::string list = text(input.take(input.remaining()));

    const auto entries = EnabledExtensionList::read(list);
    const std::string added = EnabledExtensionList::with(list, uuid);
    const std::string left = EnabledExtensionList::without(list, uuid);
    if (!entries) {
        expect(added == list && left == list);
        return 0;
    }
    expect(EnabledExtensionList::read(EnabledExtensionList::write(*entries)) == entries);

    std::vector<std::string> others = *entries;
    std::erase(others, uuid);
    expect(EnabledExtensionList::names(added, uuid));
    auto addedEntries = EnabledExtensionList::read(added);
    expect(addedEntries.has_value());
    std::erase(*addedEntries, uuid);
    expect(*addedEntries == others);

    expect(!EnabledExtensionList::names(left, uuid));
    expect(EnabledExtensionList::read(left) == others);
    return 0;
}
