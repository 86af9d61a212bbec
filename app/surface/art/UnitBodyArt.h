#pragma once
// The body of a unit window, named by its layout's background picture: a plate
// of the window's size in the finish's colours with a recessed bezel under
// every control, so the body always fits its layout.

#include <map>
#include <vector>

#include "app/surface/kit/ArtPainter.h"
#include "app/surface/layout/WindowLayout.h"

namespace vnl::surface {

class UnitBodyArt : public ArtPainter {
  public:
    explicit UnitBodyArt(const std::vector<WindowLayout>& layouts);

    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;
    bool generic() const override { return false; }

  private:
    struct Body {
        QSize size;
        std::vector<LayoutRect> bezels;
    };
    std::map<std::string, Body, std::less<>> bodies_;
};

}  // namespace vnl::surface
