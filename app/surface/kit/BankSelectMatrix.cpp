/*
 * Moves the lit cell with the bank: the old bank's cell goes off before the new bank's cell is
 * selected and lit.
 */
#include "app/surface/kit/BankSelectMatrix.h"

namespace vnl::surface {

void BankSelectMatrix::setBank(std::int64_t bank) {
    if (bank == bank_) {
        return;
    }
    if (MatrixCell* old = cellWithTag(bank_)) {
        old->setState(false);
    }
    bank_ = bank;
    if (selectCellWithTag(bank)) {
        selectedCell()->setState(true);
    }
}

}  // namespace vnl::surface
