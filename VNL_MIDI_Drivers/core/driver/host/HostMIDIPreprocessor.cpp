/*
 * Splits each host packet into whole MIDI messages and passes each through TakeMessage into the
 * caller's output span. CalcNextMessageLength cuts a packet into pieces. TakeCompletePiece expands
 * complete pieces from running status, and TakeSysExPiece gathers system-exclusive pieces in glue_
 * within one Preprocess call. out_ and written_ describe the call in progress and have no meaning
 * between calls.
 */
#include <string>

#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIPreprocessor.h"

#include <algorithm>
#include <array>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIUnampper.h"
#include "platform/log/Log.h"
#include "platform/midi/PacketList.h"

namespace {

constexpr std::uint8_t kFirstStatus = 0x80;
constexpr std::uint8_t kFirstSystemStatus = 0xF0;
// Real-time messages are one byte and may come between any two bytes, even
// inside a system-exclusive message, whose data goes on after them.
constexpr std::uint8_t kFirstRealTimeStatus = 0xF8;
// The longest message with a status and its data bytes.
constexpr std::size_t kMaxChannelMessage = 3;

// Counts data bytes (below 0x80) starting at from. Any status byte stops the count, real-time ones
// included, so a real-time byte inside a system-exclusive message ends that piece.
std::size_t DataRun(std::span<const std::uint8_t> bytes, std::size_t from) {
    std::size_t end = from;
    while (end < bytes.size() && bytes[end] < kFirstStatus) {
        ++end;
    }
    return end - from;
}

// A status's data bytes and the real-time bytes that may come between them.
std::size_t DataRunWithRealTime(std::span<const std::uint8_t> bytes, std::size_t from) {
    std::size_t end = from;
    while (end < bytes.size() &&
           (bytes[end] < kFirstStatus || bytes[end] >= kFirstRealTimeStatus)) {
        ++end;
    }
    return end - from;
}

}  // namespace

std::uint32_t HostMIDIPreprocessor::DataByteCount(std::uint8_t status) {
    // For channel messages, program change and channel pressure carry one data byte and the rest
    // carry two; for example, 0x90 gives 2 and 0xC5 gives 1. Among system statuses only F1, F2 and
    // F3 carry data here.
    if (status < kFirstSystemStatus) {
        const std::uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }
    switch (status) {
        case 0xF2:
            return 2;
        case 0xF1:
        case 0xF3:
            return 1;
        default:
            return 0;
    }
}

std::uint32_t HostMIDIPreprocessor::CalcNextMessageLength(std::span<const std::uint8_t> bytes,
                                                          PieceKind& kind) {
    if (bytes.empty()) {
        return 0;
    }
    // Leading data bytes continue a system-exclusive message begun earlier: if they run up to and
    // include an F7 they end it, otherwise they are a middle piece.
    if (bytes[0] < kFirstStatus) {
        const std::size_t data = DataRun(bytes, 0);
        const bool ends = data < bytes.size() && bytes[data] == kSysExEnd;
        kind = ends ? PieceKind::SysExEnd : PieceKind::SysExMiddle;
        return static_cast<std::uint32_t>(ends ? data + 1 : data);
    }
    if (bytes[0] == kSysExEnd) {
        kind = PieceKind::SysExEnd;
        return 1;
    }
    if (bytes[0] >= kFirstRealTimeStatus) {
        kind = PieceKind::Complete;
        return 1;
    }
    // A channel or system-common status takes all following data bytes and interleaved real-time
    // bytes as one Complete piece, however many running-status messages it holds: 90 3C 7F 3D 00
    // is one piece of length 5.
    if (bytes[0] != kSysExStart) {
        kind = PieceKind::Complete;
        return static_cast<std::uint32_t>(1 + DataRunWithRealTime(bytes, 1));
    }
    // F0 01 02 F7 is Complete with length 4. F0 01 02 with no F7, or cut short by a real-time
    // byte, is a SysExStart with length 3.
    const std::size_t data = DataRun(bytes, 1);
    const bool ends = 1 + data < bytes.size() && bytes[1 + data] == kSysExEnd;
    kind = ends ? PieceKind::Complete : PieceKind::SysExStart;
    return static_cast<std::uint32_t>(1 + data + (ends ? 1 : 0));
}

std::uint32_t HostMIDIPreprocessor::Preprocess(const vnl::midi::PacketList& packets,
                                               std::span<std::uint8_t> out, bool locked) {
    out_ = out;
    written_ = 0;
    // A system-exclusive message split over two calls is not glued.
    glued_ = 0;
    gluedLength_ = 0;
    glueOverflow_ = false;
    for (const auto packet : packets) {
        TakePacket(packet.bytes);
    }
    out_ = {};
    // Responders have heard everything; the unit hears nothing while locked.
    return locked ? 0 : static_cast<std::uint32_t>(written_);
}

void HostMIDIPreprocessor::TakePacket(std::span<const std::uint8_t> packet) {
    PieceKind kind = PieceKind::Complete;
    while (!packet.empty()) {
        const std::uint32_t n = CalcNextMessageLength(packet, kind);
        if (n == 0) {
            return;
        }
        const auto piece = packet.first(n);
        if (kind == PieceKind::Complete) {
            TakeCompletePiece(piece);
        } else {
            TakeSysExPiece(piece, kind);
        }
        packet = packet.subspan(n);
    }
}

void HostMIDIPreprocessor::TakeCompletePiece(std::span<const std::uint8_t> piece) {
    // The ID-request check sees the whole piece before running status splits it.
    processor_.CheckForExternalIDRequest(piece.data(), static_cast<std::uint32_t>(piece.size()));
    const std::uint8_t status = piece[0];
    if (status == kSysExStart || status >= kFirstRealTimeStatus) {
        TakeMessage(piece);
        return;
    }
    // Running status: one message per group of data bytes, each with the status.
    // A real-time byte between them is a message of its own and splits nothing.
    const std::uint32_t perMessage = DataByteCount(status);
    // Slot 0 keeps the status, and slots 1 and 2 are reused for the data of each running-status
    // message in turn.
    std::array<std::uint8_t, kMaxChannelMessage> message{status};
    std::size_t held = 0;
    bool tookOne = false;
    for (const std::uint8_t byte : piece.subspan(1)) {
        if (byte >= kFirstRealTimeStatus) {
            TakeMessage(std::span<const std::uint8_t>(&byte, 1));
        } else if (perMessage > 0) {  // data after a status without data belongs to nothing
            message[1 + held++] = byte;
            if (held == perMessage) {
                TakeMessage(std::span<const std::uint8_t>(message.data(), 1 + held));
                held = 0;
                tookOne = true;
            }
        }
    }
    // A status whose data ran short, or that needs no data, still goes on once with what it has:
    // 90 3C goes as 90 3C, and 90 3C 7F 3D yields 90 3C 7F then 90 3D.
    if (held > 0 || !tookOne) {
        TakeMessage(std::span<const std::uint8_t>(message.data(), 1 + held));
    }
}

void HostMIDIPreprocessor::TakeSysExPiece(std::span<const std::uint8_t> piece, PieceKind kind) {
    // A new F0 discards any unfinished glue, so a start that never got its end is forgotten.
    if (kind == PieceKind::SysExStart) {
        glued_ = 0;
        gluedLength_ = 0;
        glueOverflow_ = false;
    }
    gluedLength_ += piece.size();
    // Past the buffer, bytes are no longer copied but are still counted in gluedLength_: pieces of
    // 200 and 100 bytes overflow the 256-byte glue and report 300 bytes.
    if (glued_ + piece.size() > glue_.size()) {
        glueOverflow_ = true;
    } else {
        std::copy(piece.begin(), piece.end(), glue_.begin() + static_cast<std::ptrdiff_t>(glued_));
        glued_ += piece.size();
    }
    if (kind != PieceKind::SysExEnd) {
        return;
    }
    const std::span<const std::uint8_t> message(glue_.data(), glued_);
    if (glueOverflow_) {
        processor_.Context().HostMIDIDrops().add(
            gluedLength_,
            "a system-exclusive message longer than " + std::to_string(kGlueBufferSize) + " bytes");
    } else if (!message.empty() && message[0] == kSysExStart) {
        processor_.CheckForExternalIDRequest(message.data(),
                                             static_cast<std::uint32_t>(message.size()));
        TakeMessage(message);
    }
    glued_ = 0;
    gluedLength_ = 0;
    glueOverflow_ = false;
}

void HostMIDIPreprocessor::TakeMessage(std::span<const std::uint8_t> message) {
    VNL_DriverModelData* model = processor_.Model();
    VNL_DriverKeyset* keyset = model ? model->SelectedKeyset() : nullptr;
    // The unmapper writes its answer straight into the remaining output and returns the number of
    // bytes written. Any answer stops the original message from going on.
    const std::uint32_t answered =
        keyset ? keyset->Unmapper().UnmapMessage(message, out_.subspan(written_)) : 0;
    written_ += answered;
    if (answered != 0) {
        return;
    }
    // The pass filter judges a note-off as the note-on it stands for (the
    // HUI ping arrives either way), and what passes goes on in that form.
    const std::optional<ThreeByteMessage> noteOn = NoteOnOfNoteOff(message);
    const std::span<const std::uint8_t> judged =
        noteOn ? std::span<const std::uint8_t>(*noteOn) : message;
    if (processor_.PassThisMessage(judged.data(), static_cast<std::uint32_t>(judged.size()))) {
        Write(judged);
    }
}

void HostMIDIPreprocessor::Write(std::span<const std::uint8_t> bytes) {
    // A message that does not fit is dropped and reported, though later, shorter messages of the
    // same call may still fit.
    if (bytes.size() > out_.size() - written_) {
        processor_.Context().HostMIDIDrops().add(bytes.size(), "no room left in this send");
        return;
    }
    std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(written_));
    written_ += bytes.size();
}
