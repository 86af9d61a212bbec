#pragma once
// Basic vocabulary of the MIDI services: object references, status codes and
// the property names that devices, entities and endpoints carry.

#include <cstdint>
#include <string_view>

namespace vnl::midi {

// A reference names one object of the MIDI setup (device, entity or endpoint)
// inside one server run. 0 names nothing. References are never reused while
// a server runs, so a stale one gives Status::NotFound instead of reaching
// another object.
using ObjectRef = std::uint32_t;
using DeviceRef = ObjectRef;
using EntityRef = ObjectRef;
using EndpointRef = ObjectRef;
inline constexpr ObjectRef kNoObject = 0;

enum class ObjectKind : std::uint8_t { Device = 1, Entity = 2, Source = 3, Destination = 4 };

enum class Status : std::int32_t {
    Ok = 0,
    NotFound = 1,         // unknown or removed object, or no object of that name
    WrongKind = 2,        // e.g. a source where a destination is needed
    InvalidArgument = 3,  // e.g. an empty name, an oversized packet
    NoServer = 4,         // no MIDI server could be reached or started
    Timeout = 5,          // the server did not answer in time
    Failed = 6,           // anything else; the log has the reason
};

const char* statusText(Status status);

// Property names. Integer properties: private, offline, embedded. String
// properties: the others. Drivers may set further properties of their own.
inline constexpr std::string_view kPropertyName = "name";
inline constexpr std::string_view kPropertyModel = "model";
inline constexpr std::string_view kPropertyManufacturer = "manufacturer";
inline constexpr std::string_view kPropertyImage = "image";  // a file-system path
inline constexpr std::string_view kPropertyPrivate = "private";
inline constexpr std::string_view kPropertyOffline = "offline";
inline constexpr std::string_view kPropertyEmbedded = "embedded";

// Timestamps are nanoseconds of CLOCK_MONOTONIC; 0 means "now".
using Timestamp = std::uint64_t;
Timestamp now();

}  // namespace vnl::midi
