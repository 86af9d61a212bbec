#include "TesselBackgrounder/CMessageFilter.h"

void CMessageFilter::Filter(std::span<const std::uint8_t> input,
                            std::vector<std::uint8_t>& output) {
    splitter_.feed(input, [&](std::span<const std::uint8_t> message) {
        if (Passes(message))
            output.insert(output.end(), message.begin(), message.end());
    });
}
