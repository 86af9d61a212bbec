/*
 * Builds the palette once. A triple loop walks red down from 3 and green and blue up from 0,
 * filling the 6-bit code table and the screen colour table at the same index. Index lookups read
 * these tables, and indexFor6BitColor searches the code table linearly. The two static converters
 * work on levels directly and need no table.
 */
#include "app/surface/kit/VNL_6BitColorUtilities.h"

namespace vnl::surface {

namespace {

constexpr int kLevels = 4;
constexpr int kRedShift = 4;
constexpr int kGreenShift = 2;
constexpr std::uint8_t kLevelMask = 0x3;
constexpr double kThirds = 3.0;
constexpr double kRounding = 0.5;
// Screen intensity of each level.
constexpr std::array<double, kLevels> kLevelIntensity = {0.0, 85.0 / 256, 170.0 / 256, 255.0 / 256};

int levelOf(double component) {
    // 0.5 gives 1.5 + 0.5 = 2.0, level 2; 0.4 gives 1.7, truncated to level 1.
    return static_cast<int>(component * kThirds + kRounding);
}

}  // namespace

VNL_6BitColorUtilities::VNL_6BitColorUtilities() {
    std::size_t index = 0;
    // Red counts down, so index 0 is full red with no green or blue, and each block of 16 has one
    // red level.
    for (int red = kLevels - 1; red >= 0; --red) {
        for (int green = 0; green < kLevels; ++green) {
            for (int blue = 0; blue < kLevels; ++blue) {
                colors_[index] = QColor::fromRgbF(static_cast<float>(kLevelIntensity[red]),
                                                  static_cast<float>(kLevelIntensity[green]),
                                                  static_cast<float>(kLevelIntensity[blue]));
                // Index 17 is red 2, green 0, blue 1, which gives the code 2 << 4 | 1 = 33.
                sixBitColors_[index] =
                    static_cast<std::uint8_t>(red << kRedShift | green << kGreenShift | blue);
                ++index;
            }
        }
    }
}

const VNL_6BitColorUtilities& VNL_6BitColorUtilities::sharedUtilities() {
    static const VNL_6BitColorUtilities palette;
    return palette;
}

std::uint8_t VNL_6BitColorUtilities::sixBitColorAtIndex(std::uint64_t index) const {
    // Indexes past the end fall back to entry 0 instead of reading outside the array.
    return sixBitColors_[index < kColorCount ? index : 0];
}

QColor VNL_6BitColorUtilities::nsColorAtIndex(std::uint64_t index) const {
    return colors_[index < kColorCount ? index : 0];
}

std::uint64_t VNL_6BitColorUtilities::indexFor6BitColor(std::uint8_t code) const {
    for (std::size_t i = 0; i < kColorCount; ++i) {
        if (sixBitColors_[i] == code) {
            return i;
        }
    }
    // Every code from 0 to 63 is in the table, so only codes with one of the top two bits set
    // reach this fallback.
    return 0;
}

std::uint8_t VNL_6BitColorUtilities::sixBitColorFromColor(const QColor& color) {
    const int code = levelOf(color.redF()) << kRedShift | levelOf(color.greenF()) << kGreenShift |
                     levelOf(color.blueF());
    return static_cast<std::uint8_t>(code);
}

QColor VNL_6BitColorUtilities::colorFromSixBitColor(std::uint8_t code) {
    // Each two-bit level becomes a fraction in thirds: level 2 gives 2 / 3 ≈ 0.667, not the
    // table's 170/256.
    return QColor::fromRgbF(static_cast<float>(((code >> kRedShift) & kLevelMask) / kThirds),
                            static_cast<float>(((code >> kGreenShift) & kLevelMask) / kThirds),
                            static_cast<float>((code & kLevelMask) / kThirds));
}

}  // namespace vnl::surface
