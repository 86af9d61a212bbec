#pragma once
// One physical control (or display slot) of the hardware in one layer: its
// built-in name, the user's name for it, its type code, its place (data group
// and index), its action and the settings of its kind.
//
// A control never moves and is never copied: its layer creates it once and
// edits replace its action and properties. It refers upward (model, keyset,
// layer) through non-owning pointers that its owners keep valid, and owns its
// action.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/model/VNLAction.h"
#include "app/model/VNLArchiveReader.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class VNLKeyset;
class VNLLayer;
class VNLModelData;

// Where a control lives.
struct VNLControlPlace {
    VNLModelData* owner = nullptr;
    VNLKeyset* keyset = nullptr;
    VNLLayer* layer = nullptr;
    std::int64_t groupID = 0;
    std::int64_t controlIndex = 0;
};

// Control type codes; also the index of the inspector's editor view.
namespace ControlType {
inline constexpr std::int64_t Button = 0;
inline constexpr std::int64_t Encoder = 1;
inline constexpr std::int64_t FourWay = 2;
inline constexpr std::int64_t Shuttle = 3;
inline constexpr std::int64_t Jog = 4;
inline constexpr std::int64_t LCDDisplay = 5;
inline constexpr std::int64_t TimecodeDisplay = 6;
inline constexpr std::int64_t Fader = 7;
inline constexpr std::int64_t Joystick = 8;
inline constexpr std::int64_t MultiColorButton = 9;
inline constexpr std::int64_t LCDButtonDisplay = 10;
inline constexpr std::int64_t TesselKyLCDDisplay = 11;
}  // namespace ControlType

// Modes of "Set All Controls to %@".
namespace ActionMode {
inline constexpr std::int64_t Developer = 0;
inline constexpr std::int64_t NativeMIDI = 1;
inline constexpr std::int64_t Emulation = 2;
inline constexpr std::int64_t RawEthernet = 3;
}  // namespace ActionMode

class VNLControl {
  public:
    VNLControl(std::int64_t type, std::string name, const VNLControlPlace& place);
    // Reads the base keys and the action; the kind then reads its own keys.
    VNLControl(const VNLArchiveReader& archive, const VNLControlPlace& place);
    virtual ~VNLControl();
    VNLControl(const VNLControl&) = delete;
    VNLControl& operator=(const VNLControl&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // A new control has the empty user name; one read from an archive without
    // "VNLUName" has none (and writes none back).
    const std::optional<std::string>& userName() const { return userName_; }
    void setUserName(std::optional<std::string> name) { userName_ = std::move(name); }
    std::int64_t vnlControlType() const { return type_; }
    VNLModelData* owner() const { return place_.owner; }
    VNLKeyset* keyset() const { return place_.keyset; }
    VNLLayer* layer() const { return place_.layer; }
    std::int64_t groupID() const { return place_.groupID; }
    std::int64_t controlIndex() const { return place_.controlIndex; }
    bool latched() const { return latched_; }
    void setLatched(bool latched) { latched_ = latched; }

    const VNLAction* action() const { return action_.get(); }
    VNLAction* action() { return action_.get(); }
    // Stores a copy of `action` (none removes the action); changing the given
    // action later does not change the control's.
    void setAction(const VNLAction* action);
    // Takes the action over; it becomes this control's.
    void setAction(std::unique_ptr<VNLAction> action);

    // Takes over the other control's user name, action (unless it emulates)
    // and the settings of the kind; false, and nothing copied, when the type
    // codes differ.
    virtual bool copyFromWithoutEmulation(const VNLControl& other);
    // The name hardware displays show for this control.
    virtual std::string displayableName() const;

    // Replaces the action by the default action of a mode of "Set All
    // Controls to %@" (0 developer, 1 native MIDI, 2 emulation, 3 raw
    // Ethernet); no action for any other mode or where the factory has none.
    virtual void setActionMode(std::int64_t mode);
    virtual std::int64_t actionModeToActionType(std::int64_t mode) const;
    virtual std::int64_t actionModeToActionSubType(std::int64_t mode) const;

    // Base keys, then the kind's keys.
    virtual void writeTo(plist::Dict& dict) const;

  protected:
    // Whether copying without emulation takes over `action`; the base refuses
    // control emulation actions.
    virtual bool copiesAction(const VNLAction& action) const;
    // Whether copying without emulation leaves this control's own action in
    // place of `action` (display emulations); otherwise an action that is not
    // copied leaves no action.
    virtual bool keepsOwnActionInPlaceOf(const VNLAction&) const { return false; }
    // The type codes of the action modes 0 to 3 for this kind.
    std::int64_t actionTypeFromTable(std::int64_t mode, std::int64_t developer,
                                     std::int64_t nativeMIDI, std::int64_t emulation) const;

  private:
    std::string name_;
    std::optional<std::string> userName_;
    std::int64_t type_ = 0;
    VNLControlPlace place_;
    std::unique_ptr<VNLAction> action_;
    bool latched_ = false;
};

}  // namespace vnl::app
