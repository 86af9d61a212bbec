#pragma once
// What the I/O processor owns for the model: the device-message builder, the
// two factories, the message pool, the model itself, the messenger and the
// event poster. Each part goes into the context when it is handed over and
// out again when the parts go, in this order: messenger first (no message
// arrives after it), then model, pool, action creator, control creator,
// device-message builder, and the event poster last, so that it outlives the
// movements the model's actions end when they go.
//
// A stored model can be built away from the executor while the unit is
// dialled and identified: the processor then starts without its model
// (ExpectModel), the processor's BuildPendingModel makes it on another thread
// (touching only the model's dictionary and the context's factories) and
// InstallBuiltModel hands it over on the executor.

#include <memory>

class DriverContext;
class EditorReports;
class VNL_DriverModelData;
class VNL_DriverStandardActions;
class VNL_DriverStandardControls;
class VNL_Driver_Constants;
class VNL_EventPoster;
class VNL_IOProcessor;
class VNL_MIDIMessageZone;
class VNL_Messenger;

class ProcessorParts {
  public:
    // The editor reports send through the messenger's ports while there is one.
    ProcessorParts(DriverContext& context, const VNL_IOProcessor& owner, EditorReports& editor);
    ~ProcessorParts();
    ProcessorParts(const ProcessorParts&) = delete;
    ProcessorParts& operator=(const ProcessorParts&) = delete;

    // None until the product made them.
    VNL_DriverModelData* Model() const { return model_.get(); }
    VNL_MIDIMessageZone* MessageZone() const { return messageZone_.get(); }
    VNL_DriverStandardActions* ActionCreator() const { return actionCreator_.get(); }
    VNL_DriverStandardControls* ControlCreator() const { return controlCreator_.get(); }
    // The poster synthetic events go through (none: they are dropped).
    VNL_EventPoster* EventPoster() const { return eventPoster_.get(); }

    // The model hardware input goes to. Without one, decoded controls are
    // recorded and reported but nothing executes.
    void SetModel(std::unique_ptr<VNL_DriverModelData> model);
    // The device-message builder the model's parts build their feedback with.
    void SetDriverConstants(std::unique_ptr<VNL_Driver_Constants> constants);
    void SetMessageZone(std::unique_ptr<VNL_MIDIMessageZone> zone);
    void SetActionCreator(std::unique_ptr<VNL_DriverStandardActions> creator);
    void SetControlCreator(std::unique_ptr<VNL_DriverStandardControls> creator);
    void SetMessenger(std::unique_ptr<VNL_Messenger> messenger);
    // The product makes one on the X display, tests one that records. It is
    // the context's event output while its processor is the context's.
    void SetEventPoster(std::unique_ptr<VNL_EventPoster> poster);

    // Ends the messenger: the first step of the processor's teardown, before
    // its services leave the context.
    void DropMessenger();

    // Whether the stored model is still being built.
    bool ModelPending() const { return modelPending_; }
    void ExpectModel() { modelPending_ = true; }
    // The built model (none when the stored one could not be read) takes the
    // place of none, and the messenger applies what it held meanwhile.
    void InstallBuiltModel(std::unique_ptr<VNL_DriverModelData> model);

  private:
    DriverContext& context_;
    const VNL_IOProcessor& owner_;
    EditorReports& editor_;
    bool modelPending_ = false;
    std::unique_ptr<VNL_EventPoster> eventPoster_;
    std::unique_ptr<VNL_Driver_Constants> constants_;
    std::unique_ptr<VNL_DriverStandardControls> controlCreator_;
    std::unique_ptr<VNL_DriverStandardActions> actionCreator_;
    std::unique_ptr<VNL_MIDIMessageZone> messageZone_;
    std::unique_ptr<VNL_DriverModelData> model_;
    std::unique_ptr<VNL_Messenger> messenger_;
};
