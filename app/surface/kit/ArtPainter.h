#pragma once
// One family of pictures the image catalogue draws on first use: the names it
// serves (bases, without extension or finish), each picture's size and how to
// paint it in logical pixels onto a transparent canvas.

#include <QSize>
#include <string>
#include <string_view>
#include <vector>

#include "app/surface/kit/HardwareFinish.h"

class QPainter;

namespace vnl::surface {

class ArtPainter {
  public:
    ArtPainter() = default;
    virtual ~ArtPainter() = default;
    ArtPainter(const ArtPainter&) = delete;
    ArtPainter& operator=(const ArtPainter&) = delete;

    virtual bool covers(std::string_view base) const = 0;
    // Every base this family serves, for sheets of all pictures.
    virtual std::vector<std::string> names() const = 0;
    virtual QSize size(std::string_view base) const = 0;
    virtual void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const = 0;
    // Families drawn for particular windows (unit bodies) rather than shared.
    virtual bool generic() const { return true; }
};

}  // namespace vnl::surface
