#pragma once
// The services the I/O processor provides the model and the actions, each a
// small object of its own: made with the processor, put in the context at
// once, and taken out again (Withdraw) before the processor's parts go. It is
// made before the parts and so outlives the model, whose actions leave the
// termination queue and the mouse turn as they go.

#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIRoad.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/EditorReports.h"
#include "VNL_MIDI_Drivers/core/driver/processor/BuiltInProcedureRecord.h"
#include "VNL_MIDI_Drivers/core/driver/processor/KeysetActivationLink.h"
#include "VNL_MIDI_Drivers/core/driver/processor/MouseTurnRecord.h"
#include "VNL_MIDI_Drivers/core/driver/processor/OwnerKeysetLock.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TerminationList.h"
#include "VNL_MIDI_Drivers/core/driver/processor/UnitFeedback.h"

class DriverContext;
class VNL_IOProcessor;

class ProcessorServices {
  public:
    ProcessorServices(DriverContext& context, VNL_IOProcessor& processor);
    ProcessorServices(const ProcessorServices&) = delete;
    ProcessorServices& operator=(const ProcessorServices&) = delete;

    // Puts each service in the context / takes them out again.
    void Publish();
    void Withdraw();

    // Edit mode and the reports to the configuration application.
    EditorReports& Editor() { return editor_; }
    OwnerKeysetLock& OwnerLock() { return ownerLock_; }
    HostMIDIRoad& HostMIDI() { return hostMIDI_; }
    TerminationList& Terminations() { return terminations_; }
    MouseTurnRecord& Mouse() { return mouse_; }
    BuiltInProcedureRecord& Procedures() { return procedures_; }

  private:
    DriverContext& context_;
    EditorReports editor_;
    UnitFeedback unitFeedback_;
    OwnerKeysetLock ownerLock_;
    HostMIDIRoad hostMIDI_;
    KeysetActivationLink activation_;
    TerminationList terminations_;
    MouseTurnRecord mouse_;
    BuiltInProcedureRecord procedures_;
};
