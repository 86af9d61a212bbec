#pragma once
// The services the driver's parts reach one another through: one context per
// driver, given to every part at construction. The model holds it; keysets,
// layers, controls and actions reach it through their model.
//
// The context owns nothing. Each service is put in by its owner when it is
// made and taken out when it goes: the driver puts in itself and its master
// timer, the I/O processor itself and what it owns (model, factories, device
// message builder). An accessor gives none while its service does not exist,
// so a part built on its own in a test simply finds nothing there.
//
// The accessors carry the names of the static accessors they replace
// (VNLMIDIDriverBase::Driver, VNL_IOProcessor::IOProcessor, ...).

#include <cstddef>
#include <cstdint>

class VNLMIDIDriverBase;
class VNLMasterTimer;
class VNL_Driver_FrontAppObserver;
class VNL_IOProcessor;
class VNL_DriverModelData;
class VNL_Driver_Constants;
class VNL_DriverStandardControls;
class VNL_DriverStandardActions;
class VNL_Messenger;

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

    // Bytes for the unit, through the driver; dropped without a driver (-1).
    std::int64_t MIDIToHardware(const std::uint8_t* bytes, std::size_t length) const;
    // Seconds of the master timer's clock; 0 without a timer.
    double Now() const;

    void SetDriver(VNLMIDIDriverBase* driver) { driver_ = driver; }
    void SetFrontAppObserver(VNL_Driver_FrontAppObserver* observer) {
        frontAppObserver_ = observer;
    }
    void SetIOProcessor(VNL_IOProcessor* processor) { ioProcessor_ = processor; }
    void SetModelData(VNL_DriverModelData* model) { model_ = model; }
    void SetDriverConstants(VNL_Driver_Constants* constants) { constants_ = constants; }
    void SetControlCreator(VNL_DriverStandardControls* creator) { controlCreator_ = creator; }
    void SetActionCreator(VNL_DriverStandardActions* creator) { actionCreator_ = creator; }
    void SetMessenger(VNL_Messenger* messenger) { messenger_ = messenger; }

  private:
    VNLMasterTimer* const masterTimer_;
    VNLMIDIDriverBase* driver_ = nullptr;
    VNL_Driver_FrontAppObserver* frontAppObserver_ = nullptr;
    VNL_IOProcessor* ioProcessor_ = nullptr;
    VNL_DriverModelData* model_ = nullptr;
    VNL_Driver_Constants* constants_ = nullptr;
    VNL_DriverStandardControls* controlCreator_ = nullptr;
    VNL_DriverStandardActions* actionCreator_ = nullptr;
    VNL_Messenger* messenger_ = nullptr;
};
