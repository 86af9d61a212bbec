#pragma once
// The 64-colour palette of the multi-colour LCD buttons. A colour is stored as
// a 6-bit code (red level in bits 5-4, green in 3-2, blue in 1-0, levels 0-3);
// the palette orders the codes for the user (red from full to none in blocks of
// 16, green and blue counting up within a block) and gives each a screen colour.
// Out-of-range arguments never fail: indexes above 63 read index 0, codes that
// are not in the palette map to index 0.

#include <QColor>
#include <array>
#include <cstdint>

namespace vnl::surface {

class VNL_6BitColorUtilities {
  public:
    static constexpr std::size_t kColorCount = 64;

    VNL_6BitColorUtilities();

    // The one palette; immutable, so sharing it needs no owner.
    static const VNL_6BitColorUtilities& sharedUtilities();

    std::uint8_t sixBitColorAtIndex(std::uint64_t index) const;
    QColor nsColorAtIndex(std::uint64_t index) const;
    std::uint64_t indexFor6BitColor(std::uint8_t code) const;

    // Each component times 3, plus 0.5, truncated: the nearest level.
    static std::uint8_t sixBitColorFromColor(const QColor& color);
    // Levels as thirds (the palette's own table uses 85/256 steps; both are kept).
    // Bits above the six colour bits are ignored.
    static QColor colorFromSixBitColor(std::uint8_t code);

  private:
    std::array<std::uint8_t, kColorCount> sixBitColors_{};
    std::array<QColor, kColorCount> colors_{};
};

}  // namespace vnl::surface
