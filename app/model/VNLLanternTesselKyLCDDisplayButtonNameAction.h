#pragma once
// The 40-character name line of the 24-channel unit's display. Mode 0 names
// the five parameter controls of the current parameter bank; mode 1 names the
// current function and parameter; other modes show nothing.
//
// The current banks belong to the 24-channel unit's window; it installs a
// bank source, and until it does both banks read 0.

#include <functional>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayControlNameAction.h"

namespace vnl::app {

class VNLLanternTesselKyLCDDisplayButtonNameAction final : public VNLDisplayControlNameAction {
  public:
    struct Banks {
        std::int64_t parameterBank = 0;
        std::int64_t actionBank = 0;
    };
    static void setBankSource(std::function<Banks()> source);
    static Banks currentBanks();

    explicit VNLLanternTesselKyLCDDisplayButtonNameAction(VNLControl* control)
        : VNLLanternTesselKyLCDDisplayButtonNameAction(control, 0) {}
    VNLLanternTesselKyLCDDisplayButtonNameAction(VNLControl* control, std::int64_t mode);
    VNLLanternTesselKyLCDDisplayButtonNameAction(const VNLArchiveReader& archive,
                                                 VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLLanternTesselKyLCDDisplayButtonNameAction>(*this);
    }
    std::int64_t actionType() const override {
        return ActionType::LanternTesselKyLCDDisplayButtonName;
    }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::EncoderNames; }
    std::optional<std::string> actionDescriptor() const override;
    std::optional<std::string> text() const override;
    void writeTo(plist::Dict& dict) const override;
    bool needsUpdateForThisControl(const VNLControl& control) const override;
    // The first parameter control of the current parameter bank.
    std::int64_t getFirstSourceControl() const override;

    std::int64_t lcdDisplayMode() const { return lcdDisplayMode_; }
    void setLcdDisplayMode(std::int64_t mode) { lcdDisplayMode_ = mode; }

  protected:
    std::optional<Source> sourceFromControl() const override;

  private:
    std::string functionAndParameterLine() const;

    std::int64_t lcdDisplayMode_ = 0;
};

}  // namespace vnl::app
