/*
 * Holds the less frequent steps that follow decoding a unit message. These are the input trace,
 * holding controls while the stored model is pending and replaying them later, passing messages
 * the decoder rejected to the processor, reporting to the configuration application, and running a
 * control through a pooled message.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/UnitControlDispatch.h"

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/services/EditorLink.h"
#include "platform/log/Log.h"

// The model may still be absent here; it is passed to the trace as it is.
void UnitControlDispatch::TraceDecoded(const ControlEvent& event) {
    trace_.Decoded(processor_.UnitNameForTrace(), event, parts_.Model());
}

void UnitControlDispatch::Hold(const ControlEvent& event, const std::uint8_t* message,
                               std::uint32_t length) {
    // Logs only when nothing is held and nothing has been dropped, so a wait is announced once.
    if (held_.Count() == 0 && held_.Dropped() == 0) {
        vnl::log::info(
            "input from the unit waits until the stored model is ready and the application in "
            "front has its keyset");
    }
    held_.Hold(event, message, length);
}

void UnitControlDispatch::RunHeld() {
    if (held_.Count() == 0) {
        return;
    }
    // With no model, every held control is dropped with the reason instead of run.
    if (!parts_.Model()) {
        held_.DropAll("there is no stored model to run them");
        return;
    }
    vnl::log::info(
        "running %zu control message(s) from the unit that came before the stored model was "
        "ready",
        held_.Count());
    // The owner lock is judged once for the whole replay, as ProcessInput does per read, then
    // cleared so the next read starts from false.
    ownerLockHolds_ = services_.OwnerLock().HoldsForInput(parts_.Model());
    // Oldest first keeps the order of presses; each control that Control lets through also reaches
    // HandleSpecialButtonFunction.
    while (std::optional<HeldUnitInput::Message> held = held_.TakeOldest()) {
        if (Control(held->event, held->bytes.data(), held->length)) {
            processor_.HandleSpecialButtonFunction(held->event);
        }
    }
    ownerLockHolds_ = false;
}

void UnitControlDispatch::Unrecognised(const std::uint8_t* message, std::uint32_t length) {
    if (trace_.On()) {
        // Only when tracing are identity replies told apart; the processor gets the message either
        // way.
        if (processor_.MessageIsIDReply(message, length)) {
            trace_.IdentityReply(message, length);
        } else {
            trace_.Unrecognised(message, length);
        }
    }
    processor_.HandleUnknownInputMessage(message, length);
}

void UnitControlDispatch::ReportToEditor(const ControlEvent& event) {
    if (trace_.On()) {
        trace_.ToEditor();
    }
    // Sent under the processor's editor signature in place of running the control.
    processor_.Context().Editor().ReportControl(
        EditorLink::kControlStateMessage, processor_.EditorSignature(),
        vnl::common::Index(event.group), event.control, AxisNumber(event.axis), event.value);
}

void UnitControlDispatch::Execute(const VNL_DriverModelData& model, const ControlEvent& event,
                                  const std::uint8_t* message, std::uint32_t length) {
    VNL_DriverControl* target = model.ControlAt(vnl::common::Index(event.group), event.control);
    // A control the model lacks is traced and ignored.
    if (!target) {
        trace_.NoControl(model);
        return;
    }
    VNL_MIDIMessageZone* zone = parts_.MessageZone();
    if (!zone) {
        return;
    }
    const VNL_EventPoster* poster = parts_.EventPoster();
    // Counted before the action so the trace shows only this action's losses: 5 before and 7 after
    // reports 2.
    const std::uint64_t undeliveredBefore = poster != nullptr ? poster->Undelivered() : 0;
    VNL_MIDIMessage* pooled = zone->UseNextFree();
    // An exhausted pool skips the control with a rate-limited debug log.
    if (!pooled) {
        VNL_LOG_LIMITED(LOG_DEBUG,
                        "VNL_IOProcessor: no free message; group %u control %u not executed",
                        vnl::common::Index(event.group), event.control);
        return;
    }
    pooled->SetMessage(message, length);
    target->Execute(event.value, event.axis, pooled);
    // The pooled message goes back to the zone straight after the call.
    zone->Free(pooled);
    // Told after the action, which alone shows whether its events arrived.
    trace_.Runs(model, *target, poster != nullptr && !poster->Delivers(),
                poster != nullptr ? poster->Undelivered() - undeliveredBefore : 0);
}
