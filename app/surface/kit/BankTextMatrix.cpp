/*
 * Renumbers the channel labels for a bank and gives every cell title the finish's legend colour.
 */
#include "app/surface/kit/BankTextMatrix.h"

#include "app/surface/art/FinishColors.h"

namespace vnl::surface {

void BankTextMatrix::setBank(std::int64_t bank) {
    if (bank == bank_) {
        return;
    }
    bank_ = bank;
    for (std::int64_t channel = 0; channel < kChannelsPerBank; ++channel) {
        if (MatrixCell* cell = cellWithTag(channel)) {
            // The labels count from one: in bank 2, channel 0 shows 2 × 8 + 0 + 1 = 17 and channel
            // 7 shows 24.
            setTitleForCell(QString::number(bank * kChannelsPerBank + channel + 1), *cell);
        }
    }
}

void BankTextMatrix::applyFinish(HardwareFinish finish) {
    CellMatrix::applyFinish(finish);
    for (std::size_t i = 0; i < cellCount(); ++i) {
        cellAtIndex(i)->setTitleColor(FinishColors::of(finish).legend);
    }
}

}  // namespace vnl::surface
