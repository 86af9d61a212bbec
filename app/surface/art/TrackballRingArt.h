#pragma once
// A trackball in its ring: a glossy ball, and around it a ridged ring with a
// light band in the ring colour of the picture's list (dim while the ring is
// not the lit part). A lit part is washed in the lamp colour of its list, and
// a lit ball circled in it.

#include "app/surface/art/PictureButtonArt.h"

namespace vnl::surface {

class TrackballRingArt : public PictureButtonArt {
  public:
    static constexpr std::string_view kInfoKey = "TrackballRingControlInfo";

    explicit TrackballRingArt(const plist::Dict& info);

  protected:
    void paintPart(QPainter& painter, const Part& part) const override;

  private:
    static void paintRing(QPainter& painter, const Part& part);
    static void paintBall(QPainter& painter, const Part& part);
};

}  // namespace vnl::surface
