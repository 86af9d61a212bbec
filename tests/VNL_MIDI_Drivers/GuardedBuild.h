#pragma once
// Runs a message builder on a buffer larger than the capacity it is given and
// checks that nothing lands past that capacity.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "VNLCommon/VNL_Driver_Constants.h"

namespace vnl::driver_tests {

using Bytes = std::vector<std::uint8_t>;
inline constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
inline constexpr std::uint8_t kGuard = 0xEE;

struct Built {
    bool result = false;
    Bytes bytes;
};

template <typename Builder>
Built Build(std::uint32_t capacity, Builder&& builder) {
    Bytes buffer(capacity + 8, kGuard);
    std::uint32_t length = capacity;
    Built built;
    built.result = builder(buffer.data(), length);
    EXPECT_LE(length, capacity);
    for (std::size_t i = capacity; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], kGuard) << "written past the capacity at " << i;
    }
    built.bytes.assign(buffer.begin(), buffer.begin() + length);
    return built;
}

}  // namespace vnl::driver_tests
