#pragma once
// The base of the message records (VNL_RemoteMessaging.h has the family).

#include <cstddef>
#include <cstdint>
#include <span>

namespace vnl::common {

class SMessageSpec {
  public:
    virtual ~SMessageSpec() = default;

    // The record's bytes in wire order. They belong to the record and stay
    // valid until it is serialised again or destroyed; empty when the record
    // has nothing to send (the sender then sends nothing).
    virtual std::span<const std::uint8_t> Serialize() = 0;
    // Reads the fields from a received payload; false, with the fields left
    // as they were, when the payload does not hold a whole record.
    virtual bool Deserialize(std::span<const std::uint8_t> payload) = 0;
    // The byte count of the serialised form.
    virtual std::uint32_t SerialBufferSize() const { return serialSize_; }

  protected:
    explicit SMessageSpec(std::uint32_t serialSize) : serialSize_(serialSize) {}
    SMessageSpec(const SMessageSpec&) = default;
    SMessageSpec& operator=(const SMessageSpec&) = default;

    void SetSerialSize(std::uint32_t size) { serialSize_ = size; }

    // Four bytes, low byte first; each returns the bytes produced or consumed.
    static std::size_t SerializeField(std::uint32_t value, std::uint8_t* destination);
    static std::size_t DeserializeField(const std::uint8_t* source, std::uint32_t& value);

  private:
    std::uint32_t serialSize_;
};

// A coordinate for a record: truncated toward zero, held to the 32-bit range
// (a value outside it, or not a number, must not be undefined behaviour).
std::int32_t TruncateTowardZero(double value);

}  // namespace vnl::common
