// An installed desktop entry, which any program the user installs can write.

#include "platform/workspace/DesktopEntry.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = vnl::fuzz::asText({data, size});
    const auto entry = vnl::workspace::DesktopEntry::parse(text, "org.example.fuzzed");
    if (entry) {
        vnl::fuzz::require(size <= vnl::workspace::DesktopEntry::kMaxFileSize);
        if (entry->usable()) {
            entry->identity();
        }
    }
    return 0;
}
