#include "app/surface/kit/BankTextMatrix.h"

namespace vnl::surface {

void BankTextMatrix::setBank(std::int64_t bank) {
    if (bank == bank_) {
        return;
    }
    bank_ = bank;
    for (std::int64_t channel = 0; channel < kChannelsPerBank; ++channel) {
        if (MatrixCell* cell = cellWithTag(channel)) {
            setTitleForCell(QString::number(bank * kChannelsPerBank + channel + 1), *cell);
        }
    }
}

}  // namespace vnl::surface
