#pragma once
// The jog wheel inside its shuttle ring, in both finishes: a ridged shuttle
// ring around a dished jog wheel with a finger dimple; the lit part glows at
// its rim in the lamp colour.

#include "app/surface/art/PictureButtonArt.h"

namespace vnl::surface {

class JogShuttleArt : public PictureButtonArt {
  public:
    static constexpr std::string_view kInfoKey = "JogShuttleControlInfo";

    explicit JogShuttleArt(const plist::Dict& info);

  protected:
    void paintPart(QPainter& painter, const Part& part) const override;

  private:
    static void paintShuttle(QPainter& painter, const Part& part);
    static void paintJog(QPainter& painter, const Part& part);
};

}  // namespace vnl::surface
