#pragma once
// The channel numbers above an expansion unit's strips: eight label cells
// tagged 0 to 7 that show bank × 8 + 1 to bank × 8 + 8. Until the bank first
// changes the labels of the layout stay. They are printed on the body, so
// they take the finish's legend colour.

#include "app/surface/kit/CellMatrix.h"

namespace vnl::surface {

class BankTextMatrix : public CellMatrix {
  public:
    static constexpr std::int64_t kChannelsPerBank = 8;

    using CellMatrix::CellMatrix;

    std::int64_t bank() const { return bank_; }
    void setBank(std::int64_t bank);
    void applyFinish(HardwareFinish finish) override;

  private:
    std::int64_t bank_ = 0;
};

}  // namespace vnl::surface
