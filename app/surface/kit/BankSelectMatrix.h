#pragma once
// The bank buttons of an expansion unit window: one cell per bank, tagged with
// the bank; the cell of the shown bank is lit.

#include "app/surface/kit/CellMatrix.h"

namespace vnl::surface {

class BankSelectMatrix : public CellMatrix {
  public:
    using CellMatrix::CellMatrix;

    std::int64_t bank() const { return bank_; }
    // A different bank: the old bank's cell goes off, the new one's is selected
    // and lit. The same bank changes nothing.
    void setBank(std::int64_t bank);

  private:
    std::int64_t bank_ = 0;
};

}  // namespace vnl::surface
