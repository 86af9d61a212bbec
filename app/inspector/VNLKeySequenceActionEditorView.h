#pragma once
// The key-sequence pane of one control kind: the capture field, modifier
// check boxes, repeat and delay, and previous / next / delete to step through
// the keystrokes of the list; for controls that move in several directions a
// direction choice picks the list. A captured key replaces the keystroke at
// the current step, or is appended at the step after the last.

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <cstdint>
#include <string>

#include "app/inspector/ModifierChecks.h"
#include "app/inspector/VNLActionEditorView.h"
#include "app/model/VNLKeystrokeElement.h"

namespace vnl::inspector {

class VNLKeystrokeEntryView;

class VNLKeySequenceActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    // Widget tags.
    static constexpr int kModifierChecksTag = 1;
    static constexpr int kRepeatCheckTag = 2;
    static constexpr int kSpeedSliderTag = 3;
    static constexpr int kPreviousTag = 4;
    static constexpr int kNextTag = 5;
    static constexpr int kDeleteTag = 6;
    static constexpr int kAxisMatrixTag = 7;
    // A new action's delay (ms) and the slider's range.
    static constexpr int kDefaultDelay = 50;
    static constexpr int kMaxDelay = 1000;

    // `type` is the key-sequence type code of the kind (0x102 ... 0x502).
    VNLKeySequenceActionEditorView(InspectorController& inspector, std::int64_t type,
                                   QWidget* parent = nullptr);

    std::int64_t actionType() const override { return type_; }
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    // From the capture field.
    void keystrokeEntryWithChar(const std::string& name, std::uint16_t keyCode,
                                std::uint64_t modifiers);
    void handleNavigationControls(int tag);
    void handleAxisMatrix(int axis);

    std::size_t numberOfDirections() const { return directions_; }
    std::size_t currentStep() const { return currentStep_; }
    std::size_t currentAxis() const { return currentAxis_; }
    VNLKeystrokeEntryView* keystrokeField() const { return keystrokeField_; }
    ModifierChecks* modifierChecks() const { return modifierChecks_; }
    QCheckBox* repeatCheck() const { return repeatCheck_; }
    QSlider* speedSlider() const { return speedSlider_; }
    QPushButton* prevButton() const { return prevButton_; }
    QPushButton* nextButton() const { return nextButton_; }
    QPushButton* delKeystrokeButton() const { return delKeystrokeButton_; }
    QButtonGroup* axisMatrix() const { return axisMatrix_; }

  private:
    std::unique_ptr<app::VNLAction> makeKeySequenceAction() const;
    // The list the pane edits in that action; none for another kind.
    app::VNLKeystrokeList* keystrokeArrayFor(app::VNLAction* action) const;
    // The container's action of this kind, made (and put there) when needed.
    app::VNLAction& actionToEdit();
    void handleModifierChecks();
    void updateForKeystroke(const app::VNLKeystrokeElement& element);
    void updateNavigationControls();
    void clearDisplay();
    void applyRepeatAndDelay(app::VNLAction& action);

    const std::int64_t type_;
    const std::size_t directions_;
    std::size_t currentStep_ = 0;
    std::size_t currentAxis_ = 0;
    VNLKeystrokeEntryView* keystrokeField_;
    ModifierChecks* modifierChecks_;
    QCheckBox* repeatCheck_;
    QSlider* speedSlider_;
    QPushButton* prevButton_;
    QPushButton* nextButton_;
    QPushButton* delKeystrokeButton_;
    QButtonGroup* axisMatrix_ = nullptr;
};

}  // namespace vnl::inspector
