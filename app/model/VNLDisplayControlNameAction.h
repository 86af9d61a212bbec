#pragma once
// An LCD line showing the names of a run of controls (their user names, or
// what the control kind shows without one), in equal columns. The kinds say
// where the names come from: the layout service's source record of the owning
// display, or the 24-channel unit's fixed parameter row.
//
// The source fields are refreshed from the owning display whenever the text is
// computed, so an action read from an archive keeps its archived fields only
// until then.

#include <cstdint>
#include <string>

#include "app/model/VNLLCDDisplayAction.h"

namespace vnl::app {

class VNLDisplayControlNameAction : public VNLLCDDisplayAction {
  public:
    std::optional<std::string> text() const override;
    std::optional<std::string> actionDescriptor() const override { return "override descriptor"; }
    void writeTo(plist::Dict& dict) const override;
    // Attaching takes the source fields of the new display.
    void setOwningControl(VNLControl* control) override;

    // Whether a change of `control` changes this text: it lies in the source
    // run (the layer is not compared).
    virtual bool needsUpdateForThisControl(const VNLControl& control) const;
    // Index of the first source control.
    virtual std::int64_t getFirstSourceControl() const { return firstSourceControl_; }

    std::int64_t sourceLayer() const { return sourceLayer_; }
    std::int64_t sourceControlGroup() const { return sourceControlGroup_; }
    std::int64_t firstSourceControl() const { return firstSourceControl_; }
    std::int64_t numSourceControls() const { return numSourceControls_; }
    std::int64_t displayWidth() const { return displayWidth_; }

  protected:
    struct Source {
        std::int64_t layer = 0;
        std::int64_t group = 0;
        std::int64_t firstControl = 0;
        std::int64_t count = 0;
        std::int64_t width = 0;
    };

    explicit VNLDisplayControlNameAction(VNLControl* control) : VNLLCDDisplayAction(control) {}
    VNLDisplayControlNameAction(const VNLArchiveReader& archive, VNLControl* control);

    // The source of the owning display; nullopt leaves the fields as they are.
    // The base logs: every kind answers it.
    virtual std::optional<Source> sourceFromControl() const;
    void getSourceControlInfoFromControl() const;
    // The names of the source run: numSourceControls columns of
    // displayWidth / numSourceControls characters, each a name cut or padded
    // to one less than that and a blank.
    std::string controlNamesText() const;
    // The control at `index` of `group` in the source layer of the model's
    // selected keyset.
    const VNLControl* sourceControl(std::int64_t group, std::int64_t index) const;

  private:
    // Refreshed by text(), which the display asks for while it is const.
    mutable std::int64_t sourceLayer_ = 0;
    mutable std::int64_t sourceControlGroup_ = 0;
    mutable std::int64_t firstSourceControl_ = 0;
    mutable std::int64_t numSourceControls_ = 0;
    mutable std::int64_t displayWidth_ = 0;
};

}  // namespace vnl::app
