#pragma once
// The state pictures of picture buttons, drawn from their descriptions: every
// part filled by its own outline, the lit part in its lamp colour, so a
// picture and its hit test always agree. Rings tint their ring (the last part)
// with the colour of their list: plain, green, blue, red, white.
//
// Kinds of buttons with a look of their own (jog and shuttle, cursor pad,
// trackball and ring) serve their one description and paint each part their
// way; they are registered before this generic family, which serves the rest.

#include <QColor>
#include <QPainterPath>
#include <map>
#include <vector>

#include "app/surface/kit/ArtPainter.h"
#include "platform/plist/Value.h"

namespace vnl::surface {

class PictureButtonArt : public ArtPainter {
  public:
    // Every description in `info` with images and outlines but the ones
    // under the keys `skipped` (served by their own families).
    explicit PictureButtonArt(const plist::Dict& info,
                              const std::vector<std::string_view>& skipped = {});

    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;

    // The lamp colour of a ring colour list, in list order.
    static QColor lampOfList(std::size_t list);

  protected:
    // Only the description under `infoKey`.
    PictureButtonArt(const plist::Dict& info, std::string_view infoKey);

    // One part of one state picture, painted outer parts (higher numbers) first.
    struct Part {
        const QPainterPath& outline;
        std::size_t number;  // from 1
        std::size_t count;   // the description's parts
        std::size_t list;    // the ring colour list of the picture
        std::size_t lists;
        bool lit;
        QPointF centre;  // of all parts together
        HardwareFinish finish;
    };
    virtual void paintPart(QPainter& painter, const Part& part) const;

    // The radius of a round part (half its outline's width).
    static qreal radiusOf(const QPainterPath& outline);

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
        QPointF centre;
    };

    void add(const plist::Dict& info, std::string_view key);

    std::vector<Outlines> descriptions_;
    std::map<std::string, Picture, std::less<>> pictures_;
    std::vector<std::string> names_;
};

}  // namespace vnl::surface
