/*
 * Keeps each processor part in a unique_ptr and puts its raw pointer into the matching context
 * slot as it is set. On destruction, the body first clears each slot that still points at one of
 * these parts. After that the members are destroyed in reverse declaration order: messenger,
 * model, pool, action creator, control creator, builder, poster.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorParts.h"

#include <utility>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/EditorReports.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverStandardControls.h"
#include "platform/log/Log.h"

ProcessorParts::ProcessorParts(DriverContext& context, const VNL_IOProcessor& owner,
                               EditorReports& editor)
    : context_(context), owner_(owner), editor_(editor) {}

// What these parts put in the context leaves it before they go.
ProcessorParts::~ProcessorParts() {
    // The messenger leaves the context and is destroyed before any other slot is cleared, while
    // the model and pool it works on still exist.
    DropMessenger();
    // A slot is cleared only when it still holds this object's part, so a value another owner has
    // set since is left in place.
    if (messageZone_ && context_.MessageZone() == messageZone_.get()) {
        context_.SetMessageZone(nullptr);
    }
    if (model_ && context_.ModelData() == model_.get()) {
        context_.SetModelData(nullptr);
    }
    if (actionCreator_ && context_.ActionCreator() == actionCreator_.get()) {
        context_.SetActionCreator(nullptr);
    }
    if (controlCreator_ && context_.ControlCreator() == controlCreator_.get()) {
        context_.SetControlCreator(nullptr);
    }
    if (constants_ && context_.DriverConstants() == constants_.get()) {
        context_.SetDriverConstants(nullptr);
    }
}

void ProcessorParts::DropMessenger() {
    if (messenger_ && context_.Messenger() == messenger_.get()) {
        context_.SetMessenger(nullptr);
    }
    // The slot is cleared before the reset, so the context never points at a destroyed messenger.
    messenger_.reset();
}

void ProcessorParts::SetModel(std::unique_ptr<VNL_DriverModelData> model) {
    model_ = std::move(model);
    context_.SetModelData(model_.get());
}

void ProcessorParts::InstallBuiltModel(std::unique_ptr<VNL_DriverModelData> model) {
    // The flag is cleared first, so ModelPending already reads false when the messenger is told.
    modelPending_ = false;
    // A null model, from a stored model that could not be read, logs 0 keysets and is still
    // installed, which leaves the processor without a model.
    vnl::log::info("the stored model is ready: %u keysets", model ? model->NumKeysets() : 0);
    SetModel(std::move(model));
    // The notice goes to whatever messenger the context holds at that moment. Nobody is told when
    // that slot is empty.
    if (VNL_Messenger* messenger = context_.Messenger()) {
        messenger->ModelInstalled();
    }
}

void ProcessorParts::SetDriverConstants(std::unique_ptr<VNL_Driver_Constants> constants) {
    constants_ = std::move(constants);
    context_.SetDriverConstants(constants_.get());
}

void ProcessorParts::SetMessageZone(std::unique_ptr<VNL_MIDIMessageZone> zone) {
    messageZone_ = std::move(zone);
    context_.SetMessageZone(messageZone_.get());
}

void ProcessorParts::SetActionCreator(std::unique_ptr<VNL_DriverStandardActions> creator) {
    actionCreator_ = std::move(creator);
    context_.SetActionCreator(actionCreator_.get());
}

void ProcessorParts::SetControlCreator(std::unique_ptr<VNL_DriverStandardControls> creator) {
    controlCreator_ = std::move(creator);
    context_.SetControlCreator(controlCreator_.get());
}

void ProcessorParts::SetMessenger(std::unique_ptr<VNL_Messenger> messenger) {
    messenger_ = std::move(messenger);
    context_.SetMessenger(messenger_.get());
    // Passing null also takes the ports away from the editor reports.
    editor_.SetPorts(messenger_ ? &messenger_->Ports() : nullptr);
}

void ProcessorParts::SetEventPoster(std::unique_ptr<VNL_EventPoster> poster) {
    eventPoster_ = std::move(poster);
    // The poster is kept in every case. It becomes the context's event output only while the
    // context's processor is this one; otherwise the events slot is not touched.
    if (context_.IOProcessor() == &owner_) {
        context_.SetEvents(eventPoster_.get());
    }
}
