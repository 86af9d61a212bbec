/*
 * Fills an image catalog with every art family in a fixed order. The fixed-name families go first,
 * then the three families with their own button look, then the generic picture buttons, and last
 * the unit bodies built from the window layouts. The same info dictionary feeds the three special
 * families and the generic one.
 */
#include "app/surface/art/StandardArt.h"

#include "app/surface/art/ButtonCapArt.h"
#include "app/surface/art/CursorPadArt.h"
#include "app/surface/art/GroupSelectorArt.h"
#include "app/surface/art/JogShuttleArt.h"
#include "app/surface/art/LcdKeyArt.h"
#include "app/surface/art/PictureButtonArt.h"
#include "app/surface/art/RomIconArt.h"
#include "app/surface/art/SmallIconArt.h"
#include "app/surface/art/TrackballRingArt.h"
#include "app/surface/art/UnitBodyArt.h"
#include "app/surface/kit/ImageCatalog.h"

namespace vnl::surface {

void installStandardArt(ImageCatalog& catalog, const plist::Dict& info,
                        const std::vector<WindowLayout>& layouts) {
    catalog.addPainter(std::make_unique<ButtonCapArt>());
    catalog.addPainter(std::make_unique<LcdKeyArt>());
    catalog.addPainter(std::make_unique<RomIconArt>());
    catalog.addPainter(std::make_unique<GroupSelectorArt>());
    catalog.addPainter(std::make_unique<SmallIconArt>());
    // Buttons with a look of their own before the generic picture buttons.
    catalog.addPainter(std::make_unique<JogShuttleArt>(info));
    catalog.addPainter(std::make_unique<CursorPadArt>(info));
    catalog.addPainter(std::make_unique<TrackballRingArt>(info));
    // The three special keys are skipped here, so each of their descriptions is painted by one
    // family only.
    catalog.addPainter(std::make_unique<PictureButtonArt>(
        info,
        std::vector{JogShuttleArt::kInfoKey, CursorPadArt::kInfoKey, TrackballRingArt::kInfoKey}));
    catalog.addPainter(std::make_unique<UnitBodyArt>(layouts));
}

}  // namespace vnl::surface
