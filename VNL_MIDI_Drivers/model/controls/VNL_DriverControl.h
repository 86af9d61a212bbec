#pragma once
// One physical control (or display) of one layer of one keyset. A decoded
// hardware event reaches the control of the selected layer of the active
// keyset through Execute; the control keeps the value, runs its action and,
// where its kind asks for it, sends feedback to the unit.
//
// A control owns its action. Model, keyset and layer are its owners: the layer
// holds the control and destroys it with itself, so the pointers stay valid
// for the control's whole life.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlAxis.h"
#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"

namespace vnl::plist {
class Dict;
}

class DriverContext;
class VNL_DriverAction;
class VNL_Driver_Constants;
class UnitOutput;
class ConnectedUnit;
class VNL_DriverKeyset;
class VNL_DriverLayer;
class VNL_DriverModelData;
class VNL_MIDIMessage;

class VNL_DriverControl {
  public:
    // Type codes ("VNLType").
    enum : std::uint32_t {
        kButton = 0,
        kEncoder = 1,
        kFourWay = 2,
        kShuttle = 3,
        kJog = 4,
        kLCDDisplay = 5,
        kTimecodeDisplay = 6,
        kFader = 7,
        kJoystick = 8,
        kMultiColorButton = 9,
        kLCDButtonDisplay = 10,
        kTesselKyLCDDisplay = 11,
    };

    VNL_DriverControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    // Reads "VNLType", "VNLName", "VNLUName" and "VNLAction" in that order,
    // stopping at the first that cannot be read.
    VNL_DriverControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);
    virtual ~VNL_DriverControl();
    VNL_DriverControl(const VNL_DriverControl&) = delete;
    VNL_DriverControl& operator=(const VNL_DriverControl&) = delete;

    std::string_view Name() const { return name_.View(); }
    // Called by the layer with the init-table row of the control's place: a
    // stored name that reads the same refers to the row instead of a copy.
    void ShareTableName(const char* tableText) { name_.ShareIfSame(tableText); }
    std::uint32_t GroupIndex() const { return group_; }
    std::uint32_t ControlIndex() const { return index_; }
    std::uint32_t ControlType() const { return type_; }
    VNL_DriverAction* Action() const { return action_.get(); }
    bool RespondsToMIDI() const { return respondsToMIDI_; }

    // Takes a new user name and, when the dictionary has one, a new action.
    virtual void ReadFromArchive(const vnl::plist::Dict& dictionary);
    virtual void SetUserName(std::string_view name);
    // Replaces the action; the old one ends through DeleteAction.
    virtual void SetAction(std::unique_ptr<VNL_DriverAction> action);
    virtual VNL_DriverModelData* Owner();
    // The model's services; none for a control built without a model.
    DriverContext* Context() const;
    virtual VNL_DriverKeyset* Keyset();
    virtual VNL_DriverLayer* Layer();
    virtual const std::string& DisplayableName();
    // Value first, then axis (the action takes them the other way round).
    virtual void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message);
    virtual void SetValueAndDisplay(ControlAxis axis, std::int32_t value);
    // Sends the control's state to the unit (only when it responds to MIDI).
    virtual void Display();
    virtual void Activate();
    virtual void Deactivate();
    virtual bool IsCurrentlyDisplayable();
    // The message of the last Execute while the value is not 0.
    virtual VNL_MIDIMessage* RawMessage();
    virtual void SetValue(ControlAxis axis, std::int32_t value);
    virtual std::int32_t Value();

  protected:
    // What the control's light shows: the host's word where the host owns
    // the light (VNL_DriverAction::HostLightValue), else the value.
    std::int32_t ShownValue() const;
    // The context's device-message builder and the services controls use;
    // none without a context.
    VNL_Driver_Constants* DriverConstants() const;
    UnitOutput* UnitOut() const;
    ConnectedUnit* Unit() const;
    // The action factory's result for "VNLAction", or none.
    std::unique_ptr<VNL_DriverAction> ActionFromArchive(const vnl::plist::Dict& dictionary);
    static std::optional<std::string> ReadUserName(const vnl::plist::Dict& dictionary);

    ControlName name_;
    std::string userName_;
    std::uint32_t type_;
    VNL_DriverModelData* owner_;
    VNL_DriverKeyset* keyset_;
    VNL_DriverLayer* layer_;
    std::uint32_t group_;
    std::uint32_t index_;
    std::int32_t value_ = 0;
    std::unique_ptr<VNL_DriverAction> action_;
    bool respondsToMIDI_;
    VNL_MIDIMessage* lastMessage_ = nullptr;
};
