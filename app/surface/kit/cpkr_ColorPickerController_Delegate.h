#pragma once
// Told of every colour the user picks in a colour picker.

#include <cstdint>

namespace vnl::surface {

class cpkr_ColorPickerController;

class cpkr_ColorPickerController_Delegate {
  public:
    virtual ~cpkr_ColorPickerController_Delegate() = default;
    virtual void colorPickerChangedColor(cpkr_ColorPickerController& picker,
                                         std::uint8_t sixBitColor) = 0;
};

}  // namespace vnl::surface
