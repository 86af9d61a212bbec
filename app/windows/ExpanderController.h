#pragma once
// The window of an expansion unit whose channel strips come in banks of 8:
// a click on a strip selects the unit's channel (strip + 8 × bank) through the
// application controller, the bank buttons change the bank shown (carrying a
// channel selection along), and a channel selected elsewhere brings its bank
// into view. Display clicks go on with the bank's offset too.

#include <QPointer>
#include <cstdint>
#include <string_view>

#include "app/shell/UnitWindowController.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/windows/UnitWindowOwner.h"

namespace vnl::surface {

class ExpanderController : public UnitWindowOwner, public shell::UnitWindowController {
  public:
    // One autosave name for the windows of every unit of this family.
    static constexpr std::string_view kAutosaveName = "VNLExpWindPos";
    static constexpr std::int64_t kChannelsPerBank = 8;

    QWidget* window() override { return pictureWindow(); }
    std::int64_t bank() const { return bank_; }

    SurfaceView::Action actionNamed(std::string_view selector) override;
    void handleDisplay(std::int64_t displayIndex, std::int64_t displayGroup) override;
    void awakeFromLayout() override;

  protected:
    // `banked`: the unit has more channels than one bank of strips shows.
    ExpanderController(TesselSurfaceController& master, bool banked);

  private:
    void handleVNLControl(const CellMatrix& matrix);
    void handleVNLBankSelect(const CellMatrix& matrix);
    void handleRemoteSelectionChange();
    bool isChannelGroup(std::int64_t group) const;
    void showBankInLabels();

    bool banked_;
    std::int64_t bank_ = 0;
};

}  // namespace vnl::surface
