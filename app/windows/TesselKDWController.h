#pragma once
// The windows of the KDW and KDW2 units ("TesselKDW", "TesselKDW2"): eight
// channel strips with multi-colour LCD keys and their displays (the KDW2 adds
// an encoder and its switch per strip). The keys, encoders and switches are
// single buttons of one radio controller and select their control as they
// stand; the displays are the buttons of the other and select their data
// display. The units have eight channels, so the window keeps bank 0: the LCD
// keys' data group holds eight buttons, and a bank offset would select
// another key.

#include <memory>
#include <string_view>

#include "app/windows/ExpanderController.h"

namespace vnl::surface {

class TesselKDWController : public ExpanderController {
  public:
    static constexpr std::string_view kKDWLayoutName = "TesselKDW";
    static constexpr std::string_view kKDW2LayoutName = "TesselKDW2";

    explicit TesselKDWController(TesselSurfaceController& master);

    // `layoutName`: one of the two above. Null (logged) when the window
    // cannot be loaded.
    static std::unique_ptr<TesselKDWController> create(TesselSurfaceController& master,
                                                       std::string_view layoutName);

    SurfaceView::Action actionNamed(std::string_view selector) override;
    void radioControllerChangedState(RadioController& controller, std::int64_t value) override;

  private:
    // An on-screen display picked: its data display goes to the controller.
    void selectDisplay(std::int64_t group, std::int64_t display);
};

}  // namespace vnl::surface
