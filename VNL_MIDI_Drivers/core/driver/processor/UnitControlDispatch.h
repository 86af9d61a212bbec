#pragma once
// What becomes of a message from the unit once it is decoded. A control is
// recorded as the current control and executed on the selected keyset and
// layer, or, while the configuration application is in front (edit mode),
// reported to it instead; nothing runs while the owner keyset's lock holds.
// Controls that move while the stored model is still being built wait
// (HeldUnitInput) and run in order once it is installed. A message the
// decoder did not take goes to the processor's HandleUnknownInputMessage.
// The input trace follows each step.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"
#include "VNL_MIDI_Drivers/core/driver/input/HeldUnitInput.h"
#include "VNL_MIDI_Drivers/core/driver/input/InputTrace.h"
#include "VNL_MIDI_Drivers/core/driver/processor/CurrentControlRecord.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorParts.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorServices.h"

class VNL_IOProcessor;

class UnitControlDispatch {
  public:
    UnitControlDispatch(VNL_IOProcessor& processor, ProcessorParts& parts,
                        ProcessorServices& services, CurrentControlRecord& current)
        : processor_(processor), parts_(parts), services_(services), current_(current) {}
    UnitControlDispatch(const UnitControlDispatch&) = delete;
    UnitControlDispatch& operator=(const UnitControlDispatch&) = delete;

    // One decoded message (none: the decoder did not take it); whether the
    // control also goes to the processor's HandleSpecialButtonFunction.
    bool Decoded(const std::optional<ControlEvent>& event, const std::uint8_t* message,
                 std::uint32_t length);
    // Whether the owner keyset's lock holds for the input being dispatched;
    // false between reads.
    void SetOwnerLockHolds(bool holds) { ownerLockHolds_ = holds; }
    // The stored model is in and its keyset chosen: the controls that waited
    // run, in order (or are dropped, counted, when there is no model).
    void RunHeld();
    // Controls waiting for the stored model.
    std::size_t HeldCount() const { return held_.Count(); }

  private:
    // A control's dispatch once the model is there.
    bool Control(const ControlEvent& event, const std::uint8_t* message, std::uint32_t length);
    void TraceDecoded(const ControlEvent& event);
    void Hold(const ControlEvent& event, const std::uint8_t* message, std::uint32_t length);
    void Unrecognised(const std::uint8_t* message, std::uint32_t length);
    void ReportToEditor(const ControlEvent& event);
    void Execute(const VNL_DriverModelData& model, const ControlEvent& event,
                 const std::uint8_t* message, std::uint32_t length);

    VNL_IOProcessor& processor_;
    ProcessorParts& parts_;
    ProcessorServices& services_;
    CurrentControlRecord& current_;
    InputTrace trace_;
    HeldUnitInput held_;
    bool ownerLockHolds_ = false;
};

// Runs once per message: inline, with what is rare (trace, edit mode, a
// model to run) out of line.
inline bool UnitControlDispatch::Decoded(const std::optional<ControlEvent>& event,
                                         const std::uint8_t* message, std::uint32_t length) {
    if (!event) {
        Unrecognised(message, length);
        return false;
    }
    if (!event->CarriesControl()) {
        return false;
    }
    if (trace_.On()) {
        TraceDecoded(*event);
    }
    if (parts_.ModelPending()) {
        Hold(*event, message, length);
        return false;
    }
    return Control(*event, message, length);
}

inline bool UnitControlDispatch::Control(const ControlEvent& event, const std::uint8_t* message,
                                         std::uint32_t length) {
    VNL_DriverModelData* model = parts_.Model();
    current_.Record(event, model);
    if (services_.Editor().EditorInFront()) {
        ReportToEditor(event);
    } else if (!ownerLockHolds_ && model) {
        Execute(*model, event, message, length);
    }
    return !ownerLockHolds_;
}
