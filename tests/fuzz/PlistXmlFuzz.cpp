// The property-list reader on arbitrary bytes: it must refuse or read, never
// crash; what it reads, written back and read again, is the same value.

#include "platform/plist/Xml.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = vnl::plist::readXml({reinterpret_cast<const char*>(data), size});
    if (result) {
        const auto again = vnl::plist::readXml(vnl::plist::writeXml(result.value()));
        vnl::fuzz::require(again && again.value() == result.value());
    }
    return 0;
}
