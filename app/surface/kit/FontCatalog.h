#pragma once
// The faces the surface's font names stand for on this system, sized in pixels
// (one point of the surface's design is one logical pixel). fontconfig would
// answer "Monaco" with a proportional face and "Helvetica" only where the URW
// fonts happen to be installed, so the names are mapped to the DejaVu faces
// that setup installs.

#include <QFont>
#include <string_view>

namespace vnl::surface {

class FontCatalog {
  public:
    // Size used when a font is asked for with size 0.
    static constexpr int kDefaultPixelSize = 13;

    // "Monaco" (fixed pitch), "Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
    // "Lucida Grande"; any other name is asked of the system as it stands.
    static QFont font(std::string_view name, int pixelSize);
};

}  // namespace vnl::surface
