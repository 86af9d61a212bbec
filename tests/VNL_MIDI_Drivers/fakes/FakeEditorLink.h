/*
 * Records each call an action makes on the editor link in a list of its own, in call order, so a
 * test compares whole lists with ==; relay sends and raw unit data share one record type.
 */
#pragma once
// An EditorLink that keeps the control reports, relay sends and raw unit
// data, with edit mode as the test sets it.

#include <cstdint>
#include <ostream>
#include <vector>

#include "VNL_MIDI_Drivers/services/EditorLink.h"

namespace vnl::driver_fakes {

class FakeEditorLink : public EditorLink {
  public:
    struct Report {
        // The fields follow the order of ReportControl's arguments, so an expected list reads like
        // the calls.
        std::uint32_t code, client, group, control, axis;
        std::int32_t value;
        bool operator==(const Report&) const = default;
    };
    struct RelaySend {
        std::uint32_t targetID;
        std::vector<std::uint8_t> bytes;
        bool operator==(const RelaySend&) const = default;
        // Googletest prints this on a failed comparison; std::hex stays set on the stream, so the
        // bytes print in hex too.
        friend void PrintTo(const RelaySend& send, std::ostream* out) {
            *out << std::hex << send.targetID << ":";
            for (std::uint8_t byte : send.bytes) {
                *out << " " << int(byte);
            }
        }
    };

    bool EditorInFront() const override { return editMode; }
    void ReportControl(std::uint32_t code, std::uint32_t client, std::uint32_t group,
                       std::uint32_t control, std::uint32_t axis, std::int32_t value) override {
        reports.push_back({code, client, group, control, axis, value});
    }
    bool SendToRelay(std::uint32_t targetID, const std::uint8_t* bytes,
                     std::uint32_t length) override {
        relay.push_back({targetID, {bytes, bytes + length}});
        // Every relay send succeeds here.
        return true;
    }

    void SendRawData(std::uint32_t clientID, const std::uint8_t* bytes,
                     std::uint32_t length) override {
        raw.push_back({clientID, {bytes, bytes + length}});
    }

    bool editMode = false;
    std::vector<Report> reports;
    std::vector<RelaySend> relay;
    // Raw unit data, by the client named first.
    std::vector<RelaySend> raw;
};

}  // namespace vnl::driver_fakes
