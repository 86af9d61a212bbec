#pragma once
// The eight-channel expander's window ("ExpanderNib"): 32 channels in four
// banks of strips; its single buttons select their control through the
// application controller. Its picture follows the hardware finish like every
// unit's.

#include <memory>

#include "app/windows/ExpanderController.h"

namespace vnl::surface {

class TesselExpanderController : public ExpanderController {
  public:
    static constexpr std::string_view kLayoutName = "ExpanderNib";

    explicit TesselExpanderController(TesselSurfaceController& master);

    // Null (logged) when the window cannot be loaded.
    static std::unique_ptr<TesselExpanderController> create(TesselSurfaceController& master);

    void radioControllerChangedState(RadioController& controller, std::int64_t value) override;
};

}  // namespace vnl::surface
