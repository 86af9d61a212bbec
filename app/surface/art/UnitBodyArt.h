#pragma once
// The body of a unit window, named by its layout's background picture and
// drawn from that layout, so it always fits the controls laid over it: a plate
// of the window's size in the finish's colours; dark glass behind display
// lines and text labels; the timecode's LED window with its unlit digits (the
// timecode view itself is transparent until selected); round wells under
// picture buttons and a recess under image views; the slot and scale of the
// track each fader cap runs in; the layout's silkscreen, a caption above a
// view and a legend under each cell.

#include <QRectF>
#include <QString>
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
    struct Print {
        QRectF under;  // the text is centred on this rectangle, just below or above it
        QString text;
        bool above = false;
    };
    struct Body {
        QSize size;
        std::vector<QRectF> glass;
        std::vector<QRectF> timecodes;
        std::vector<QRectF> wells;
        std::vector<QRectF> recesses;
        std::vector<QRectF> faderTracks;  // one per fader cell
        std::vector<Print> prints;
    };

    static void collect(const std::vector<ViewSpec>& views, Body& body);
    static void paintTimecode(QPainter& painter, const QRectF& window);
    static void paintFaderTrack(QPainter& painter, const QRectF& cell, HardwareFinish finish);
    static void paintPrint(QPainter& painter, const Print& print, HardwareFinish finish);

    std::map<std::string, Body, std::less<>> bodies_;
};

}  // namespace vnl::surface
