#pragma once
// The records that travel as message payloads between the driver, the
// background agent and the configuration application. All three programs
// link this one implementation, so the byte layouts cannot differ.
//
// Every field is 32 bits, least significant byte first whatever the host's
// order; signed fields in two's complement; fields follow each other with no
// gaps and no length prefix. A sender builds a record with its values and
// sends the bytes Serialize returns; a receiver builds it empty and calls
// Deserialize with the payload, which refuses (false, fields unchanged) a
// payload that does not hold a whole record and never reads past its end.
//
// The fixed-length records share this file; each variable-length record
// (SServerSpec, SWindowRequestSpec, STargetWindowRequestSpec,
// SResetSocketSpec) has its own, included here so one include serves all.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>

#include "VNLCommon/SMessageSpec.h"

namespace vnl::common {

// A record of FieldCount 32-bit fields. The record lists its fields in wire
// order through Fields() (a std::tie of its members); building and sending it
// allocates nothing, as the bytes live in the object. A payload longer than
// the record is accepted and the rest ignored.
template <class Record, std::size_t FieldCount>
class SFixedMessageSpec : public SMessageSpec {
  public:
    static constexpr std::uint32_t kWireSize = 4 * FieldCount;

    std::span<const std::uint8_t> Serialize() override {
        std::uint8_t* out = buffer_.data();
        std::apply(
            [&out](const auto&... field) {
                ((out += SerializeField(static_cast<std::uint32_t>(field), out)), ...);
            },
            static_cast<Record*>(this)->Fields());
        return buffer_;
    }

    bool Deserialize(std::span<const std::uint8_t> payload) override {
        if (payload.size() < kWireSize) {
            return false;
        }
        const std::uint8_t* in = payload.data();
        std::apply([&in](auto&... field) { (ReadField(in, field), ...); },
                   static_cast<Record*>(this)->Fields());
        return true;
    }

  protected:
    SFixedMessageSpec() : SMessageSpec(kWireSize) {}

  private:
    template <class Field>
    static void ReadField(const std::uint8_t*& in, Field& field) {
        static_assert(sizeof(Field) == 4);
        std::uint32_t value = 0;
        in += DeserializeField(in, value);
        field = static_cast<Field>(value);
    }

    std::array<std::uint8_t, kWireSize> buffer_{};
};

// 'VCtl' both ways: a control and its new state. The value comes before the
// axis in the constructor and after it on the wire.
class SControlSpec : public SFixedMessageSpec<SControlSpec, 4> {
  public:
    SControlSpec() = default;
    SControlSpec(std::uint32_t group, std::uint32_t control, std::int32_t value, std::uint32_t axis)
        : group(group), control(control), axis(axis), value(value) {}
    auto Fields() { return std::tie(group, control, axis, value); }

    std::uint32_t group = 0;
    std::uint32_t control = 0;  // or the channel of a channel-strip control
    std::uint32_t axis = 0;
    std::int32_t value = 0;
};

// 'CurC' and the answer to 'RqCC': where the last operated control lives.
class SCurrentControlInfoSpec : public SFixedMessageSpec<SCurrentControlInfoSpec, 4> {
  public:
    SCurrentControlInfoSpec() = default;
    SCurrentControlInfoSpec(std::uint32_t keyset, std::uint32_t layer, std::uint32_t group,
                            std::uint32_t control)
        : keyset(keyset), layer(layer), group(group), control(control) {}
    auto Fields() { return std::tie(keyset, layer, group, control); }

    std::uint32_t keyset = 0;
    std::uint32_t layer = 0;
    std::uint32_t group = 0;
    std::uint32_t control = 0;
};

// 'MPCn', 'MPDc': a client's four-character identifier.
class SPortConnectDisconnectSpec : public SFixedMessageSpec<SPortConnectDisconnectSpec, 1> {
  public:
    SPortConnectDisconnectSpec() = default;
    explicit SPortConnectDisconnectSpec(std::uint32_t clientID) : clientID(clientID) {}
    auto Fields() { return std::tie(clientID); }

    std::uint32_t clientID = 0;
};

// 'ChEK'.
class SKeysetIndexSpec : public SFixedMessageSpec<SKeysetIndexSpec, 1> {
  public:
    SKeysetIndexSpec() = default;
    explicit SKeysetIndexSpec(std::uint32_t keyset) : keyset(keyset) {}
    auto Fields() { return std::tie(keyset); }

    std::uint32_t keyset = 0;
};

// 'ChEL'.
class SLayerIndexSpec : public SFixedMessageSpec<SLayerIndexSpec, 1> {
  public:
    SLayerIndexSpec() = default;
    explicit SLayerIndexSpec(std::uint32_t layer) : layer(layer) {}
    auto Fields() { return std::tie(layer); }

    std::uint32_t layer = 0;
};

// One number: modes, banks, stand-alone switches; the agent's element values.
class SOneIntSpec : public SFixedMessageSpec<SOneIntSpec, 1> {
  public:
    SOneIntSpec() = default;
    explicit SOneIntSpec(std::uint32_t value) : value(value) {}
    auto Fields() { return std::tie(value); }

    std::uint32_t value = 0;
};

// An accessibility element number and a value for it.
class STwoIntSpec : public SFixedMessageSpec<STwoIntSpec, 2> {
  public:
    STwoIntSpec() = default;
    STwoIntSpec(std::uint32_t element, std::uint32_t value) : element(element), value(value) {}
    auto Fields() { return std::tie(element, value); }

    std::uint32_t element = 0;
    std::uint32_t value = 0;
};

// 'VAcF': reset, observe the timecode, observe the clip selection.
class SThreeIntSpec : public SFixedMessageSpec<SThreeIntSpec, 3> {
  public:
    SThreeIntSpec() = default;
    SThreeIntSpec(std::uint32_t first, std::uint32_t second, std::uint32_t third)
        : first(first), second(second), third(third) {}
    auto Fields() { return std::tie(first, second, third); }

    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t third = 0;
};

// A screen point, origin at the top left of the main screen, y downwards.
class SPointSpec : public SFixedMessageSpec<SPointSpec, 2> {
  public:
    SPointSpec() = default;
    SPointSpec(std::int32_t x, std::int32_t y) : x(x), y(y) {}
    auto Fields() { return std::tie(x, y); }

    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A window's top-left point and size.
class SPointSizeSpec : public SFixedMessageSpec<SPointSizeSpec, 4> {
  public:
    SPointSizeSpec() = default;
    SPointSizeSpec(double x, double y, double width, double height)
        : x(TruncateTowardZero(x)),
          y(TruncateTowardZero(y)),
          width(TruncateTowardZero(width)),
          height(TruncateTowardZero(height)) {}
    auto Fields() { return std::tie(x, y, width, height); }

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The answer to 'VTWP': which target window was found, its point and size.
class STargetPointSizeSpec : public SFixedMessageSpec<STargetPointSizeSpec, 5> {
  public:
    STargetPointSizeSpec() = default;
    STargetPointSizeSpec(std::uint32_t index, double x, double y, double width, double height)
        : index(index),
          x(TruncateTowardZero(x)),
          y(TruncateTowardZero(y)),
          width(TruncateTowardZero(width)),
          height(TruncateTowardZero(height)) {}
    auto Fields() { return std::tie(index, x, y, width, height); }

    std::uint32_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// 'VStP': open, move or close (port -1) the relay of the keyset whose
// four-character code is the signature.
class SServerPortSpec : public SFixedMessageSpec<SServerPortSpec, 2> {
  public:
    static constexpr std::int32_t kClosePort = -1;

    SServerPortSpec() = default;
    SServerPortSpec(std::uint32_t signature, std::int32_t port)
        : signature(signature), port(port) {}
    auto Fields() { return std::tie(signature, port); }

    std::uint32_t signature = 0;
    std::int32_t port = 0;
};

}  // namespace vnl::common

#include "VNLCommon/SResetSocketSpec.h"
#include "VNLCommon/SServerSpec.h"
#include "VNLCommon/STargetWindowRequestSpec.h"
#include "VNLCommon/SWindowRequestSpec.h"
