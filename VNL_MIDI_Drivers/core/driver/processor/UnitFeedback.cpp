/*
 * Hands each feedback message to the processor's overridable CustomQueueOutputMessage.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/UnitFeedback.h"

#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"

void UnitFeedback::QueueToUnit(const std::uint8_t* bytes, std::size_t length) {
    processor_.CustomQueueOutputMessage(bytes, length);
}
