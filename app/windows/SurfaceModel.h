#pragma once
// What the surface's widgets read from the model, always in the selected
// keyset and layer: the text a display line shows, whether a change of a
// control's user name reaches a display, a trackball's ring colour and the
// colours of an LCD button. Addresses are data addresses; a place the layer
// does not hold gives nothing (never a neighbour).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/model/VNL_Constant_Server.h"
#include "app/surface/kit/HardwareFinish.h"

namespace vnl::app {
class VNLControl;
class VNLLayer;
class VNLModelData;
}  // namespace vnl::app

namespace vnl::surface {

class SurfaceModel {
  public:
    // The model can be replaced while the windows live, so it is asked for
    // each time.
    using ModelSource = std::function<app::VNLModelData*()>;

    struct LcdColors {
        std::int64_t on = 0;
        std::int64_t off = 0;
    };

    SurfaceModel(ModelSource model, const app::VNL_Constant_Server& layout);

    app::VNLModelData* model() const { return model_(); }
    // The product model's hardware finish (dark without a model).
    HardwareFinish finish() const;
    const app::VNL_Constant_Server& layout() const { return layout_; }
    const app::VNLLayer* selectedLayer() const;
    const app::VNLControl* control(app::DataAddress address) const;
    const app::VNLControl* display(app::DataAddress address) const;

    // Display views: the text of a user text, encoder names or an emulated
    // host display; nothing for other functions or without a text.
    std::optional<std::string> displayViewText(app::DataAddress address) const;
    // Whether a view shows what the display's function shows: it has none,
    // or one of those.
    bool displayViewFollowsFunction(app::DataAddress address) const;
    static bool displayViewDraws(const app::VNLControl* display);
    // Whether `changed` (a control whose user name changed) is one of the
    // controls the view's name line names, in the selected keyset and layer.
    bool userNameReachesView(const app::VNLControl& changed, app::DataAddress address) const;

    // Display matrices: the function's text, or the empty text.
    std::string displayMatrixText(app::DataAddress address) const;
    // The new text of a matrix cell whose name line names `changed` (any
    // layer of the selected keyset); nothing when it does not.
    std::optional<std::string> userNameTextForMatrixCell(const app::VNLControl& changed,
                                                         app::DataAddress address) const;

    // The on-colour of a trackball, by trackball number.
    std::optional<std::int64_t> ringColor(std::int64_t trackball) const;
    // The colours of a multi-colour button.
    std::optional<LcdColors> lcdColors(app::DataAddress address) const;

    // "kdw_lcd_on_<n>.png" / "kdw_lcd_off_<n>.png", n the palette index of the
    // 6-bit code in the low 8 bits of `color`.
    static std::string lcdButtonPicture(bool on, std::int64_t color);

  private:
    ModelSource model_;
    const app::VNL_Constant_Server& layout_;
};

}  // namespace vnl::surface
