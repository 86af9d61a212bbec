// The property-list reader on arbitrary bytes: it must refuse or read, never
// crash; what it reads, written back and read again, is the same value. The
// first reading builds its tree in an arena (as a large document does), the
// second on the heap.

#include <cmath>

#include "platform/plist/Xml.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::plist::Value;

bool sameValue(const Value& a, const Value& b);

bool sameReal(double a, double b) {
    // <real>nan</real> is a value like any other: it must come back as NaN,
    // though NaN never compares equal to itself.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

bool sameArray(const vnl::plist::Array& a, const vnl::plist::Array& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameValue(a[i], b[i]))
            return false;
    }
    return true;
}

// Keys in the same order: archives are written and compared in that order.
bool sameDict(const vnl::plist::Dict& a, const vnl::plist::Dict& b) {
    if (a.size() != b.size())
        return false;
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first || !sameValue(left->second, right->second))
            return false;
    }
    return true;
}

bool sameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
        case Value::Kind::Dict:
            return sameDict(*a.dict(), *b.dict());
        case Value::Kind::Array:
            return sameArray(*a.array(), *b.array());
        case Value::Kind::Real:
            return sameReal(*a.real(), *b.real());
        case Value::Kind::Date:
            return sameReal(a.date()->secondsSinceReference, b.date()->secondsSinceReference);
        default:
            return a == b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::plist::ReadOptions inArena;
    inArena.arenaFromBytes = 0;
    const auto result = vnl::plist::readXml({reinterpret_cast<const char*>(data), size}, inArena);
    if (result) {
        const auto again = vnl::plist::readXml(vnl::plist::writeXml(result.value()));
        vnl::fuzz::require(again && sameValue(again.value(), result.value()));
    }
    return 0;
}
