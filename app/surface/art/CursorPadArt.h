#pragma once
// The five-way cursor pad: four arrow keys around a round centre key, in dark
// rubber that suits both finishes (the pad has one set of pictures). Each
// arrow points away from the pad's centre, so the picture follows whatever
// outlines the description gives; the lit key fills with the lamp colour.

#include "app/surface/art/PictureButtonArt.h"

namespace vnl::surface {

class CursorPadArt : public PictureButtonArt {
  public:
    static constexpr std::string_view kInfoKey = "VStickControlInfo";

    explicit CursorPadArt(const plist::Dict& info);

  protected:
    void paintPart(QPainter& painter, const Part& part) const override;
};

}  // namespace vnl::surface
