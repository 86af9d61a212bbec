#pragma once
// The roles of the main unit's three peripheral sections, for code that must
// know whether a section is master (1) or a slave of the main unit. The most
// recently made record is the one in force.

#include <array>
#include <cstddef>
#include <cstdint>

class KestrelPeripheralStatus {
  public:
    static constexpr std::size_t kPeripheralCount = 3;

    KestrelPeripheralStatus();
    KestrelPeripheralStatus(std::uint32_t first, std::uint32_t second, std::uint32_t third);
    virtual ~KestrelPeripheralStatus();
    KestrelPeripheralStatus(const KestrelPeripheralStatus&) = delete;
    KestrelPeripheralStatus& operator=(const KestrelPeripheralStatus&) = delete;

    // The record in force, or null.
    static KestrelPeripheralStatus* Current();

    // 0 for an index past the last peripheral.
    std::uint32_t Status(std::size_t peripheral) const;

  private:
    static KestrelPeripheralStatus* sCurrent;

    std::array<std::uint32_t, kPeripheralCount> statuses_{};
};
