#pragma once
// MIDI that applications send to the driver, made into bytes for the unit.
// Each packet is cut into whole messages (a run of running-status data into
// one message per note or controller); pieces of a system-exclusive message
// spread over packets are glued. Every whole message goes to the selected
// keyset's unmapper, whose responders write what the unit should receive; a
// message no responder answered goes on unchanged when the I/O processor's
// pass filter lets it. A note-off is judged, by responders and pass filter
// alike, as the note-on of velocity 0 that MIDI defines it to be, and goes
// on in that form. While the owner keyset's lock holds, responders still
// hear everything but nothing reaches the unit. What cannot go on (a send
// whose messages outgrow the output, a system-exclusive message too long to
// glue) is counted, in bytes, in the driver's report of applications' MIDI.

#include <array>
#include <cstdint>
#include <span>

namespace vnl::midi {
class PacketList;
}

class VNL_IOProcessor;

class HostMIDIPreprocessor {
  public:
    // What a piece at the start of some bytes is.
    enum class PieceKind : std::uint16_t {
        Complete = 0,     // a status byte with its data, or F0 ... F7
        SysExStart = 1,   // F0 and data, not ended here
        SysExMiddle = 2,  // data bytes only
        SysExEnd = 3,     // data bytes ending with F7, or a lone F7
    };
    // The longest system-exclusive message glued from several pieces.
    static constexpr std::size_t kGlueBufferSize = 256;

    explicit HostMIDIPreprocessor(VNL_IOProcessor& processor) : processor_(processor) {}

    // The bytes written to out.
    std::uint32_t Preprocess(const vnl::midi::PacketList& packets, std::span<std::uint8_t> out,
                             bool locked);

    // The length of the piece at the start of bytes and its kind; 0 for no bytes.
    static std::uint32_t CalcNextMessageLength(std::span<const std::uint8_t> bytes,
                                               PieceKind& kind);
    // Data bytes that follow a status byte in one message.
    static std::uint32_t DataByteCount(std::uint8_t status);

  private:
    // One packet's pieces; the glue carries a system-exclusive message over.
    void TakePacket(std::span<const std::uint8_t> packet);
    // A complete piece: a system-exclusive message, or a status with one or
    // more messages' worth of data.
    void TakeCompletePiece(std::span<const std::uint8_t> piece);
    void TakeSysExPiece(std::span<const std::uint8_t> piece, PieceKind kind);
    // One whole message: the unmapper's answer, or the message itself when
    // nobody answered and the pass filter lets it through.
    void TakeMessage(std::span<const std::uint8_t> message);
    void Write(std::span<const std::uint8_t> bytes);

    VNL_IOProcessor& processor_;
    // The call in progress.
    std::span<std::uint8_t> out_;
    std::size_t written_ = 0;
    std::array<std::uint8_t, kGlueBufferSize> glue_{};
    std::size_t glued_ = 0;
    // All the pieces' bytes, also those past the glue buffer.
    std::size_t gluedLength_ = 0;
    bool glueOverflow_ = false;
};
