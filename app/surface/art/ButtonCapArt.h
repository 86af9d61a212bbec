#pragma once
// Button caps of the control-group matrices, "<style>_off" and "<style>_on" in
// both finishes: backlit caps (main buttons, rectangular keys and their
// mute / solo / aux / select tints, transport keys with their symbols, keypad
// keys, small, square and wide keys), encoder knobs, reset switches, fader touch
// strips and fader caps. Each picture has a transparent margin: the gaps
// between buttons belong to the pictures, as matrices have no spacing.

#include "app/surface/kit/ArtPainter.h"

namespace vnl::surface {

class ButtonCapArt : public ArtPainter {
  public:
    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;
};

}  // namespace vnl::surface
