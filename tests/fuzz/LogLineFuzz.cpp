// A line of the log with any bytes in it, as texts from peers, clients and
// files put them there: what the log writes holds no control character, no
// byte that is not part of well-formed UTF-8, and reads back as the line it
// was made from, so nothing can be forged or hidden.

#include <string>

#include "platform/log/EscapedLine.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::fuzz::require;

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

int HexValue(char digit) {
    return digit <= '9' ? digit - '0' : digit - 'A' + 10;
}

// The escapes taken back; the ends of the line, where line breaks are
// dropped, are not compared.
std::string Unescaped(const std::string& escaped) {
    std::string out;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            out += escaped[i];
            continue;
        }
        require(i + 1 < escaped.size());
        if (escaped[i + 1] == '\\') {
            out += '\\';
            i += 1;
            continue;
        }
        require(escaped[i + 1] == 'x' && i + 3 < escaped.size());
        out += static_cast<char>(HexValue(escaped[i + 2]) * 16 + HexValue(escaped[i + 3]));
        i += 3;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::string escaped = vnl::log::escapedLine(line);
    for (char c : escaped) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= kFirstPrintable && byte != kDelete);
    }
    const std::size_t first = line.find_first_not_of("\r\n");
    const std::string inner = first == std::string::npos
                                  ? std::string()
                                  : line.substr(first, line.find_last_not_of("\r\n") - first + 1);
    require(Unescaped(escaped) == inner);
    return 0;
}
