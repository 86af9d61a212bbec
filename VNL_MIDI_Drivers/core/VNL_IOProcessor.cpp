#include "VNL_MIDI_Drivers/core/VNL_IOProcessor.h"

#include "VNL_MIDI_Drivers/core/VNLMIDIDriverBase.h"

VNL_IOProcessor* VNL_IOProcessor::sSelf = nullptr;

VNL_IOProcessor::VNL_IOProcessor() : VNLMasterTimerAutoClient(kTimerInterval) {
    sSelf = this;
}

VNL_IOProcessor::~VNL_IOProcessor() {
    if (sSelf == this) {
        sSelf = nullptr;
    }
}

VNL_IOProcessor* VNL_IOProcessor::IOProcessor() {
    return sSelf;
}

// The base has no periodic work of its own: identity requests and the
// front-application check belong to the processors that know the unit.
void VNL_IOProcessor::TimerWorkTask(void*) {}

// Without a decoder there is nothing to frame the bytes for.
void VNL_IOProcessor::ProcessInput(const std::uint8_t*, std::size_t) {}

// Without a model no keyset's unmapper takes host MIDI, and the base lets no
// host message through to the unit by itself.
std::uint32_t VNL_IOProcessor::PreprocessOutput(const vnl::midi::PacketList&, std::uint8_t*,
                                                std::uint32_t) {
    return 0;
}

void VNL_IOProcessor::CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) {
    VNLMIDIDriverBase::MIDIToHardware(bytes, length);
}

// Without a messenger there are no application clients to tell.
void VNL_IOProcessor::SendConnectStateMessage() {}
