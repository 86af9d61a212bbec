#pragma once
// The modifier check boxes of the key-sequence and mouse panes: one box per
// modifier, named after the key it presses here (Ctrl, Alt, Super, Shift) and
// tagged with its stored flag shifted right by 16 (16 command, 8 option,
// 4 control, 2 shift).

#include <QButtonGroup>
#include <QHBoxLayout>
#include <cstdint>

namespace vnl::inspector {

class ModifierChecks : public QButtonGroup {
  public:
    static constexpr int kFlagShift = 16;

    // The boxes go into `row`, as children of `owner`.
    ModifierChecks(QWidget& owner, QHBoxLayout& row);

    // The flags of the ticked boxes.
    std::uint64_t flags() const;
    void setFlags(std::uint64_t flags);
};

}  // namespace vnl::inspector
