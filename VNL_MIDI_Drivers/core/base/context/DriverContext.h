#pragma once
// The services the driver's parts reach one another through: one context per
// driver, given to every part at construction. The model holds it; keysets,
// layers, controls and actions reach it through their model.
//
// The context owns none of the parts. Each is put in by its owner when it is
// made and taken out when it goes: the driver puts in itself and its master
// timer, the I/O processor itself and what it owns (model, factories, device
// message builder). An accessor gives none while its part does not exist, so a
// part built on its own in a test simply finds nothing there.
//
// The model and the actions reach the driver only through the narrow
// services (VNL_MIDI_Drivers/services/), each holding what one kind of caller
// needs; the I/O processor puts in its services, the messenger itself as the
// agent, the event poster itself. The whole I/O processor is for the driver
// floor (core/driver/).
// Where doing nothing is the answer while a service's owner is not there
// (events, terminations, keyset activation, editor link, connected unit,
// agent, mouse turn), the context holds a null object of its own in its place
// for its whole life: the accessor always gives a service, and putting in null
// puts the null object back. The other services are absent until put in,
// because their callers answer differently without them.
// The context keeps one thing of its own beside them: the count of
// applications' MIDI lost on its way to the unit, so every place on that road
// (the MIDI server's hand-over, the preprocessing, the wire) counts into one
// report and its lines add up to all of it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "VNL_MIDI_Drivers/services/null/NullAgentRequests.h"
#include "VNL_MIDI_Drivers/services/null/NullConnectedUnit.h"
#include "VNL_MIDI_Drivers/services/null/NullEditorLink.h"
#include "VNL_MIDI_Drivers/services/null/NullEventOutput.h"
#include "VNL_MIDI_Drivers/services/null/NullKeysetActivation.h"
#include "VNL_MIDI_Drivers/services/null/NullMouseTurn.h"
#include "VNL_MIDI_Drivers/services/null/NullTerminationQueue.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

class VNLMIDIDriverBase;
class HardwareOutput;
class VNLMasterTimer;
class VNL_Driver_FrontAppObserver;
class VNL_IOProcessor;
class VNL_DriverModelData;
class VNL_Driver_Constants;
class VNL_DriverStandardControls;
class VNL_DriverStandardActions;
class VNL_Messenger;
class VNL_MIDIMessageZone;
class UnitOutput;
class HostMIDIOutput;
class BankState;
class BuiltInProcedureState;

class DriverContext {
  public:
    // The master timer is the context's for its whole life: timer clients
    // register with it when they are made.
    explicit DriverContext(VNLMasterTimer* masterTimer = nullptr) : masterTimer_(masterTimer) {}
    DriverContext(const DriverContext&) = delete;
    DriverContext& operator=(const DriverContext&) = delete;

    VNLMasterTimer* MasterTimer() const { return masterTimer_; }
    VNLMIDIDriverBase* Driver() const { return driver_; }
    // The record of the application in front.
    VNL_Driver_FrontAppObserver* FrontAppObserver() const { return frontAppObserver_; }
    VNL_IOProcessor* IOProcessor() const { return ioProcessor_; }
    VNL_DriverModelData* ModelData() const { return model_; }
    VNL_Driver_Constants* DriverConstants() const { return constants_; }
    VNL_DriverStandardControls* ControlCreator() const { return controlCreator_; }
    VNL_DriverStandardActions* ActionCreator() const { return actionCreator_; }
    // The ports to the configuration application and the agent.
    VNL_Messenger* Messenger() const { return messenger_; }

    // The pool the controls take messages from to run an action as if the
    // unit had sent them.
    VNL_MIDIMessageZone* MessageZone() const { return messageZone_; }

    // ---- Services for the model and the actions -----------------------------
    UnitOutput* UnitOut() const { return unitOutput_; }
    EventOutput& Events() const { return *events_; }
    AgentRequests& Agent() const { return *agent_; }
    HostMIDIOutput* HostMIDI() const { return hostMIDI_; }
    // The product's unit only: none while the base processor runs alone.
    BankState* Banks() const { return banks_; }
    // The main unit while the base processor runs alone.
    ConnectedUnit& Unit() const { return *unit_; }
    EditorLink& Editor() const { return *editor_; }
    KeysetActivation& Activation() const { return *activation_; }
    TerminationQueue& Terminations() const { return *terminations_; }
    MouseTurn& Mouse() const { return *mouse_; }
    BuiltInProcedureState* Procedures() const { return procedures_; }

    // Bytes for the unit, through the driver; dropped without a driver (-1).
    std::int64_t MIDIToHardware(const std::uint8_t* bytes, std::size_t length) const;
    // A relay's bytes for the unit (HardwareOutput); without a driver every
    // record is taken and goes nowhere.
    bool TakesRelayed(std::size_t length) const;
    void RelayToHardware(std::uint32_t relay, const std::uint8_t* bytes, std::size_t length) const;
    void RelayRefused(std::uint32_t relay, std::size_t length, std::string_view why) const;
    // Seconds of the master timer's clock; 0 without a timer.
    double Now() const;
    // Applications' MIDI for the unit that is lost on the way, in bytes.
    vnl::log::DropReport& HostMIDIDrops() { return hostMIDIDrops_; }

    // The driver is also the wire to the unit.
    void SetDriver(VNLMIDIDriverBase* driver, HardwareOutput* hardware) {
        driver_ = driver;
        hardware_ = hardware;
    }
    void SetFrontAppObserver(VNL_Driver_FrontAppObserver* observer) {
        frontAppObserver_ = observer;
    }
    void SetIOProcessor(VNL_IOProcessor* processor) { ioProcessor_ = processor; }
    void SetModelData(VNL_DriverModelData* model) { model_ = model; }
    void SetDriverConstants(VNL_Driver_Constants* constants) { constants_ = constants; }
    void SetControlCreator(VNL_DriverStandardControls* creator) { controlCreator_ = creator; }
    void SetActionCreator(VNL_DriverStandardActions* creator) { actionCreator_ = creator; }
    void SetMessenger(VNL_Messenger* messenger) { messenger_ = messenger; }
    void SetMessageZone(VNL_MIDIMessageZone* zone) { messageZone_ = zone; }
    void SetUnitOutput(UnitOutput* output) { unitOutput_ = output; }
    void SetEvents(EventOutput* events) { events_ = events ? events : &noEvents_; }
    void SetAgent(AgentRequests* agent) { agent_ = agent ? agent : &noAgent_; }
    void SetHostMIDI(HostMIDIOutput* host) { hostMIDI_ = host; }
    void SetBanks(BankState* banks) { banks_ = banks; }
    void SetUnit(ConnectedUnit* unit) { unit_ = unit ? unit : &mainUnit_; }
    void SetEditor(EditorLink* editor) { editor_ = editor ? editor : &noEditor_; }
    void SetActivation(KeysetActivation* activation) {
        activation_ = activation ? activation : &noActivation_;
    }
    void SetTerminations(TerminationQueue* terminations) {
        terminations_ = terminations ? terminations : &noTerminations_;
    }
    void SetMouse(MouseTurn* mouse) { mouse_ = mouse ? mouse : &noMouse_; }
    void SetProcedures(BuiltInProcedureState* procedures) { procedures_ = procedures; }

  private:
    // Stateless: one of each serves every caller.
    NullEventOutput noEvents_;
    NullAgentRequests noAgent_;
    NullConnectedUnit mainUnit_;
    NullEditorLink noEditor_;
    NullKeysetActivation noActivation_;
    NullTerminationQueue noTerminations_;
    NullMouseTurn noMouse_;
    vnl::log::DropReport hostMIDIDrops_{LOG_WARNING, "MIDI from applications",
                                        "byte(s) for the unit"};

    VNLMasterTimer* const masterTimer_;
    VNLMIDIDriverBase* driver_ = nullptr;
    HardwareOutput* hardware_ = nullptr;
    VNL_Driver_FrontAppObserver* frontAppObserver_ = nullptr;
    VNL_IOProcessor* ioProcessor_ = nullptr;
    VNL_DriverModelData* model_ = nullptr;
    VNL_Driver_Constants* constants_ = nullptr;
    VNL_DriverStandardControls* controlCreator_ = nullptr;
    VNL_DriverStandardActions* actionCreator_ = nullptr;
    VNL_Messenger* messenger_ = nullptr;
    VNL_MIDIMessageZone* messageZone_ = nullptr;
    UnitOutput* unitOutput_ = nullptr;
    EventOutput* events_ = &noEvents_;
    AgentRequests* agent_ = &noAgent_;
    HostMIDIOutput* hostMIDI_ = nullptr;
    BankState* banks_ = nullptr;
    ConnectedUnit* unit_ = &mainUnit_;
    EditorLink* editor_ = &noEditor_;
    KeysetActivation* activation_ = &noActivation_;
    TerminationQueue* terminations_ = &noTerminations_;
    MouseTurn* mouse_ = &noMouse_;
    BuiltInProcedureState* procedures_ = nullptr;
};
