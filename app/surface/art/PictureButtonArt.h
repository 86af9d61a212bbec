#pragma once
// The state pictures of picture buttons, drawn from their descriptions: every
// part filled in the finish's colour by its own outline, the lit part in its
// lamp colour, so a picture and its hit test always agree. Rings tint their
// ring (the last part) with the colour of their list: plain, green, blue, red,
// white.

#include <QPainterPath>
#include <map>
#include <vector>

#include "app/surface/kit/ArtPainter.h"
#include "platform/plist/Value.h"

namespace vnl::surface {

class PictureButtonArt : public ArtPainter {
  public:
    // Every description in `info` with images and outlines.
    explicit PictureButtonArt(const plist::Dict& info);

    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;

  private:
    struct Picture {
        std::size_t description = 0;
        std::size_t list = 0;
        std::size_t litPart = 0;
    };
    struct Outlines {
        std::vector<QPainterPath> parts;  // index = part
        std::size_t lists = 1;
        QSize size;
    };

    std::vector<Outlines> descriptions_;
    std::map<std::string, Picture, std::less<>> pictures_;
    std::vector<std::string> names_;
};

}  // namespace vnl::surface
