/*
 * Builds the copy-to-banks sheet and keeps its controls consistent. The sheet has a grid of ten
 * bank boxes, two copy-mode radio buttons, and the select-all, deselect-all, Cancel and OK
 * buttons. beginChoosing records the shown bank, turns on every other box while disabling the
 * shown one, updates which buttons are enabled and starts the sheet. Only OK reaches the
 * completion, which receives the checked banks and the mode id. Every box click and both select
 * buttons end in handleCopyBankCheckBoxes, so the enabled states follow the number of boxes that
 * are on.
 */
#include "app/windows/ButtonCopySheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/surface/kit/QtOwnership.h"

namespace vnl::surface {

namespace {

constexpr int kChecksPerRow = 5;
// Select all stays enabled while fewer boxes than this are on.
constexpr std::size_t kAllOtherBanks = ButtonCopySheet::kBanks - 1;

}  // namespace

ButtonCopySheet::ButtonCopySheet(QWidget* window) : Sheet(window) {
    auto* column = adoptChild(this, std::make_unique<QVBoxLayout>());
    setLayout(column);
    column->addWidget(
        adoptChild(this, std::make_unique<QLabel>(tr("Copy the picked buttons to banks:"))));
    auto grid = std::make_unique<QGridLayout>();
    for (std::size_t bank = 0; bank < kBanks; ++bank) {
        checks_[bank] = adoptChild(
            this, std::make_unique<QCheckBox>(tr("Bank %1").arg(static_cast<int>(bank) + 1)));
        // Ten boxes in rows of five: the box titled "Bank 7" (index 6) goes to row 1, column 1.
        grid->addWidget(checks_[bank], static_cast<int>(bank) / kChecksPerRow,
                        static_cast<int>(bank) % kChecksPerRow);
        connect(checks_[bank], &QCheckBox::clicked, this, [this] { handleCopyBankCheckBoxes(); });
    }
    column->addLayout(grid.release());  // the column owns it from here

    mode_ = adoptChild(this, std::make_unique<QButtonGroup>());
    auto modes = std::make_unique<QHBoxLayout>();
    for (const auto& [tag, title] : {std::pair{kWholeButtons, tr("Whole buttons")},
                                     std::pair{kMembershipOnly, tr("Group membership only")}}) {
        auto* choice = adoptChild(this, std::make_unique<QRadioButton>(title));
        // The radio ids are the mode tags, so checkedId() hands kWholeButtons or kMembershipOnly
        // straight to the completion.
        mode_->addButton(choice, tag);
        modes->addWidget(choice);
    }
    // Whole buttons is checked only here; beginChoosing does not reset the mode, so a reused sheet
    // keeps the last choice.
    mode_->button(kWholeButtons)->setChecked(true);
    column->addLayout(modes.release());

    auto buttons = std::make_unique<QHBoxLayout>();
    selectAll_ = adoptChild(this, std::make_unique<QPushButton>(tr("Select All")));
    deselectAll_ = adoptChild(this, std::make_unique<QPushButton>(tr("Deselect All")));
    cancel_ = adoptChild(this, std::make_unique<QPushButton>(tr("Cancel")));
    ok_ = adoptChild(this, std::make_unique<QPushButton>(tr("OK")));
    ok_->setDefault(true);
    buttons->addWidget(selectAll_);
    buttons->addWidget(deselectAll_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    column->addLayout(buttons.release());

    connect(selectAll_, &QPushButton::clicked, this, [this] {
        setAllBankChecksTo(true);
        handleCopyBankCheckBoxes();
    });
    connect(deselectAll_, &QPushButton::clicked, this, [this] {
        setAllBankChecksTo(false);
        handleCopyBankCheckBoxes();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { end(kConfirmed); });
    connect(cancel_, &QPushButton::clicked, this, [this] { end(kCancelled); });
}

void ButtonCopySheet::setAllBankChecksTo(bool on) {
    for (std::size_t bank = 0; bank < kBanks; ++bank) {
        const bool shown = static_cast<std::int64_t>(bank) == shownBank_;
        // The shown bank's box stays off and disabled even under select all, so it never appears
        // in checkedBanks.
        checks_[bank]->setChecked(on && !shown);
        checks_[bank]->setEnabled(!shown);
    }
}

// Returns 0-based bank indices, the same numbering as shownBank; the box titled "Bank 1" is index
// 0.
std::set<std::int64_t> ButtonCopySheet::checkedBanks() const {
    std::set<std::int64_t> banks;
    for (std::size_t bank = 0; bank < kBanks; ++bank) {
        if (checks_[bank]->isChecked()) {
            banks.insert(static_cast<std::int64_t>(bank));
        }
    }
    return banks;
}

void ButtonCopySheet::handleCopyBankCheckBoxes() {
    const std::size_t on = checkedBanks().size();
    deselectAll_->setEnabled(on > 0);
    ok_->setEnabled(on > 0);
    // With ten banks and the shown one excluded, select all is disabled once all nine others are
    // on.
    selectAll_->setEnabled(on < kAllOtherBanks);
}

void ButtonCopySheet::beginChoosing(std::int64_t shownBank, Completion completion) {
    shownBank_ = shownBank;
    setAllBankChecksTo(true);
    handleCopyBankCheckBoxes();
    // The completion moves into the sheet's callback. Cancel ends the sheet with kCancelled, which
    // never calls it.
    begin([this, completion = std::move(completion)](int code) {
        if (code == kConfirmed) {
            completion(checkedBanks(), mode_->checkedId());
        }
    });
}

}  // namespace vnl::surface
