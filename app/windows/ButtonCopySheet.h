#pragma once
// The sheet that copies the picked LCD keys of the shown bank into other
// banks: a box per bank (the shown bank's is off and disabled), select all,
// deselect all, the copy mode (whole buttons, or only their group
// membership), OK and Cancel. OK is enabled while a box is on; select all
// while fewer than nine are.

#include <QButtonGroup>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <set>

#include "app/surface/kit/Sheet.h"

namespace vnl::surface {

class ButtonCopySheet : public Sheet {
  public:
    static constexpr std::size_t kBanks = 10;
    // Copy mode tags: whole buttons, or the group membership only.
    static constexpr int kWholeButtons = 0;
    static constexpr int kMembershipOnly = 1;

    using Completion = std::function<void(const std::set<std::int64_t>& banks, std::int64_t mode)>;

    explicit ButtonCopySheet(QWidget* window);

    // Every other bank's box on, then the sheet runs; OK hands on the banks
    // whose boxes are on and the mode.
    void beginChoosing(std::int64_t shownBank, Completion completion);

    QCheckBox* bankCheck(std::size_t bank) const { return checks_[bank]; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* deselectAllButton() const { return deselectAll_; }
    QPushButton* okButton() const { return ok_; }
    QButtonGroup* copyModeGroup() const { return mode_; }

    void setAllBankChecksTo(bool on);
    void handleCopyBankCheckBoxes();

  private:
    std::set<std::int64_t> checkedBanks() const;

    std::int64_t shownBank_ = 0;
    std::array<QPointer<QCheckBox>, kBanks> checks_;
    QPointer<QPushButton> selectAll_;
    QPointer<QPushButton> deselectAll_;
    QPointer<QPushButton> ok_;
    QPointer<QPushButton> cancel_;
    QPointer<QButtonGroup> mode_;
};

}  // namespace vnl::surface
