/*
 * Keeps an LCD-key matrix's pictures in step with colour edits, layer and keyset changes and the
 * lantern bank. Each cell stands for one of the 24 keys in the bank shown, so bank_ maps cell tags
 * to data indices (tag + 24 × bank) and filters colour edits to the bank in view. setPicture picks
 * the image named for a colour and on or off state, putting the on picture into the cell's
 * alternate image and the off picture into its main image.
 */
#include "app/windows/LcdKeyMatrixFollower.h"

#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/ImageCatalog.h"

namespace vnl::surface {

namespace note = shell::notification;

LcdKeyMatrixFollower::LcdKeyMatrixFollower(const FollowContext& context, CellMatrix& matrix)
    : MatrixFollower(context, matrix) {
    observe<note::VNLDispColorChange>(
        [this](const note::VNLDispColorChange& info) { showColor(info, true); });
    observe<note::VNLDispOffColorChange>(
        [this](const note::VNLDispOffColorChange& info) { showColor(info, false); });
    observe<note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange>(
        [this](const auto&) { showLayer(); });
    observe<note::VNLLanternBankChange>([this](const note::VNLLanternBankChange& info) {
        if (const auto bank = lcdBankOf(info.bank)) {
            bank_ = *bank;
            showLayer();
        }
    });
}

MatrixCell* LcdKeyMatrixFollower::cellForEdit(std::int64_t group, std::int64_t control) const {
    // Example: control 50 lies in bank 50 / 24 = 2 at cell tag 50 % 24 = 2; it is ignored unless
    // bank 2 is shown and the matrix has more than 2 cells. Negative controls are rejected before
    // any division.
    if (control < 0 || group != matrix().tag() || control / kLcdButtonsPerBank != bank_ ||
        static_cast<std::size_t>(control % kLcdButtonsPerBank) >= matrix().cellCount()) {
        return nullptr;
    }
    return matrix().cellWithTag(control % kLcdButtonsPerBank);
}

template <typename ColorChange>
void LcdKeyMatrixFollower::showColor(const ColorChange& info, bool on) {
    if (MatrixCell* cell = cellForEdit(info.group, info.control)) {
        setPicture(*cell, on, info.color);
    }
}

void LcdKeyMatrixFollower::showLayer() {
    for (std::size_t i = 0; i < matrix().cellCount(); ++i) {
        MatrixCell& cell = *matrix().cellAtIndex(i);
        auto address = model().layout().onscreenGroupToDataGroup(matrix().tag(), cell.tag());
        // Cells with no data key are skipped, and cells whose key has no colours keep their
        // pictures.
        if (!address) {
            continue;
        }
        address->index += bank_ * kLcdButtonsPerBank;
        if (const auto colors = model().lcdColors(*address)) {
            setPicture(cell, true, colors->on);
            setPicture(cell, false, colors->off);
        }
    }
}

void LcdKeyMatrixFollower::setPicture(MatrixCell& cell, bool on, std::int64_t color) {
    const std::string name = SurfaceModel::lcdButtonPicture(on, color);
    const ImageCatalog& images = matrix().images();
    // A colour with no picture in the catalog leaves the cell's image as it is.
    if (!images.contains(name)) {
        return;
    }
    if (on) {
        cell.setAlternateImage(name, images.image(name));
    } else {
        cell.setImage(name, images.image(name));
    }
}

}  // namespace vnl::surface
