#pragma once
// The special-function pane of one control kind: one radio button per
// special mode the kind offers, and "None", which deletes the action.

#include <QButtonGroup>
#include <cstdint>
#include <vector>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class VNLSpecialActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    // The mode radios report with this tag.
    static constexpr int kModeRadiosTag = 0;
    static constexpr std::int64_t kNoMode = 0;

    // `type` is the special action's type code of the kind (0x105 ... 0x505).
    VNLSpecialActionEditorView(InspectorController& inspector, std::int64_t type,
                               QWidget* parent = nullptr);

    std::int64_t actionType() const override { return type_; }
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    QButtonGroup* modeRadios() const { return modeRadios_; }
    // The modes this kind offers, "None" first.
    static std::vector<std::int64_t> modesFor(std::int64_t type);

  private:
    std::unique_ptr<app::VNLAction> makeNewSpecialAction(std::int64_t mode) const;

    const std::int64_t type_;
    QButtonGroup* modeRadios_;
};

}  // namespace vnl::inspector
