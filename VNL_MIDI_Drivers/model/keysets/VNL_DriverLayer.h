#pragma once
// One of the four complete mappings of a keyset: every control of every
// control group and every display of every display group of the surface.
// The framework layer knows neither how many groups there are nor what they
// hold: the product layer gives the counts and the init tables and builds the
// groups with the operations here, from the tables or from a stored layer.
//
// The layer owns its controls and displays; they go with it.

#include <cstdint>
#include <memory>
#include <vector>

#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "platform/plist/Value.h"

class DriverContext;
class VNL_DriverKeyset;
class VNL_DriverModelData;
class VNL_DriverStandardControls;
class VNL_Driver_Constants;

// One row of a product's init table: a group's rows end at the first row
// whose name is empty.
struct VNL_DriverControlInitData {
    char name[64];
    std::uint32_t kind;
    std::int32_t respondsToMIDI;
};

class VNL_DriverLayer {
  public:
    VNL_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset, std::uint32_t layerIndex);
    // Stores the same three; the product constructor builds from the dictionary.
    VNL_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                    const vnl::plist::Dict& layerDictionary, std::uint32_t layerIndex);
    virtual ~VNL_DriverLayer();
    VNL_DriverLayer(const VNL_DriverLayer&) = delete;
    VNL_DriverLayer& operator=(const VNL_DriverLayer&) = delete;

    // None when either index is out of range or the slot is empty.
    virtual VNL_DriverControl* ControlAt(std::uint32_t group, std::uint32_t control);
    virtual VNL_DriverDisplayControl* DisplayAt(std::uint32_t group, std::uint32_t display);

    virtual void UpdateDisplays();
    virtual void UpdateControlStates();
    virtual void UpdateEmulatedDisplayScrollAmount();
    // The keyset's emulation mode changed: every action takes the new mode.
    void EmulationModeChanged();
    // Offers a device display message to the displays: one display per group
    // at most takes its text.
    virtual void CheckForExternalDisplayUpdate(const std::uint8_t* bytes, std::uint32_t length);
    // Takes every display and control of the layer off the unit.
    virtual void Deactivate();

    // The first init row of a group, or none. The rows live as long as the
    // program: controls refer to their names.
    virtual const VNL_DriverControlInitData* ControlInitDataForGroup(std::uint32_t group) = 0;
    virtual const VNL_DriverControlInitData* DisplayInitDataForGroup(std::uint32_t group) = 0;

    virtual void CreateControls();
    virtual void CreateDisplays();
    virtual void CheckForMissingGroups();
    virtual void CheckForMissingDisplayGroups();
    virtual void CreateControlsFromArchive(const vnl::plist::Dict& layerDictionary);
    virtual void CreateDisplaysFromArchive(const vnl::plist::Dict& layerDictionary);

    virtual std::uint32_t NumGroups() = 0;
    virtual std::uint32_t MaxControlsPerGroup() = 0;
    virtual std::uint32_t NumDisplayGroups() = 0;
    virtual std::uint32_t MaxDisplaysPerGroup() = 0;

    virtual void UpdateDisplaysInGroup(std::uint32_t group);
    virtual void UpdateControlsInGroup(std::uint32_t group);
    virtual void DeactivateDisplaysInGroup(std::uint32_t group);
    virtual void DeactivateControlsInGroup(std::uint32_t group);

    std::uint32_t LayerIndex() const { return layerIndex_; }
    // Redisplays the encoder-name lines of the main display group.
    void EncoderUserNameChanged(std::uint32_t group, std::uint32_t control);

    std::uint32_t GroupCount() const { return static_cast<std::uint32_t>(controlGroups_.size()); }
    std::uint32_t DisplayGroupCount() const {
        return static_cast<std::uint32_t>(displayGroups_.size());
    }
    // Slots of a group (empty slots included); 0 for a group the layer lacks.
    std::uint32_t ControlCountInGroup(std::uint32_t group) const;
    std::uint32_t DisplayCountInGroup(std::uint32_t group) const;

  protected:
    using ControlList = std::vector<std::unique_ptr<VNL_DriverControl>>;
    using DisplayList = std::vector<std::unique_ptr<VNL_DriverDisplayControl>>;

    virtual ControlList CreateGroup(std::uint32_t group);
    virtual DisplayList CreateDisplayGroup(std::uint32_t group);
    virtual ControlList CreateGroupFromArchive(const vnl::plist::Array& array, std::uint32_t group);
    virtual DisplayList CreateDisplayGroupFromArchive(const vnl::plist::Array& array,
                                                      std::uint32_t group);

    // The model's services; none for a layer built without a model.
    DriverContext* Context() const;
    const VNL_Driver_Constants* DriverConstants() const;
    VNL_DriverStandardControls* ControlCreator() const;
    std::uint32_t DeviceMaximum(std::uint32_t (VNL_Driver_Constants::*maximum)() const,
                                std::uint32_t layerMaximum) const;
    std::uint32_t MainDisplayGroup() const;
    // The place of a control or display of this layer, from its init-table row.
    ControlPlace PlaceOf(std::uint32_t group, std::uint32_t index,
                         const VNL_DriverControlInitData& row);

    VNL_DriverModelData* model_;
    VNL_DriverKeyset* keyset_;
    std::vector<ControlList> controlGroups_;
    std::vector<DisplayList> displayGroups_;
    std::uint32_t layerIndex_;
};
