#include "VNL_MIDI_Drivers/core/driver/host/UMIDI.h"

#include <algorithm>
#include <array>

namespace {

// MIDI bytes after a flag, by USB-MIDI code index.
constexpr std::array<std::uint8_t, 16> kLengthForCodeIndex{
    0, 0,        // reserved: end of stream
    2, 3,        // two- and three-byte system common
    3,           // system exclusive starts or continues
    1, 2, 3,     // single-byte system common / system exclusive ends with 1, 2, 3 bytes
    3, 3, 3, 3,  // note off, note on, poly pressure, control change
    2, 2,        // program change, channel pressure
    3,           // pitch bend
    1,           // single byte
};

}  // namespace

std::uint32_t UMIDI::GetLengthForFlag(std::uint8_t flag) {
    return kLengthForCodeIndex[flag & 0x0F];
}

bool UMIDI::GetPacketFlagAndLength(std::uint8_t status, std::uint8_t& codeIndex,
                                   std::uint32_t& length) {
    if (status < 0x80 || status == 0xF4 || status == 0xF5) {
        return false;
    }
    if (status < 0xF0) {
        codeIndex = status >> 4;
        length = (codeIndex == 0x0C || codeIndex == 0x0D) ? 2 : 3;
        return true;
    }
    switch (status) {
        case 0xF0:
            codeIndex = 4;
            length = kOpenSysexLength;
            break;
        case 0xF1:
        case 0xF3:
            codeIndex = 2;
            length = 2;
            break;
        case 0xF2:
            codeIndex = 3;
            length = 3;
            break;
        default:  // F6 to FF
            codeIndex = 5;
            length = 1;
            break;
    }
    return true;
}

std::uint8_t UMIDI::GetPacketFlag(std::uint8_t status) {
    std::uint8_t codeIndex = 4;
    std::uint32_t length = 0;
    GetPacketFlagAndLength(status, codeIndex, length);
    return codeIndex;
}

std::uint32_t UMIDI::Packetize(const std::uint8_t* source, std::uint32_t sourceLength,
                               std::uint8_t* destination, std::uint32_t& written,
                               std::uint32_t capacity, bool withFlag) {
    written = 0;
    std::uint8_t codeIndex = 0;
    std::uint32_t length = 0;
    if (sourceLength == 0 || !GetPacketFlagAndLength(source[0], codeIndex, length)) {
        return 0;
    }
    const std::uint32_t need = withFlag ? length + 1 : length;
    if (length <= sourceLength && need <= capacity) {
        std::uint8_t* out = destination;
        if (withFlag) {
            *out++ = codeIndex;
        }
        out = std::copy(source, source + length, out);
        written = static_cast<std::uint32_t>(out - destination);
    }
    return need;
}
