#pragma once
// The mouse pane of one control kind: the operation, the modifier keys held
// during it, and where the pointer goes first. The place is captured: the
// user starts a capture, puts the pointer over the keyset's application and
// ends it with the End Capture command; the pane stores the point relative to
// the window corner the location type names (or the screen).

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "app/inspector/ModifierChecks.h"
#include "app/inspector/VNLActionEditorView.h"
#include "app/model/VNLMouseAction.h"

namespace vnl::inspector {

class VNLMouseActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    // Widget tags.
    static constexpr int kOperationTag = 0;
    static constexpr int kLocationTag = 1;
    static constexpr int kPartialNameCheckTag = 2;
    static constexpr int kPartialNameFieldTag = 3;
    static constexpr int kModifiersTag = 4;
    static constexpr std::uint32_t kNoOperation = 0;
    static constexpr std::uint32_t kLastOperation = 10;
    static constexpr std::uint32_t kDontMove = 0;
    static constexpr std::uint32_t kOnScreen = 7;

    // `type` is the mouse type code of the kind (0x103 ... 0x503).
    VNLMouseActionEditorView(InspectorController& inspector, std::int64_t type,
                             QWidget* parent = nullptr);
    ~VNLMouseActionEditorView() override;

    std::int64_t actionType() const override { return type_; }
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    void handleCaptureButton();
    void handleEndCapture();

    QComboBox* mouseActionPopUp() const { return mouseActionPopUp_; }
    QComboBox* mouseCapturePopUp() const { return mouseCapturePopUp_; }
    QCheckBox* partialNameCheck() const { return partialNameCheck_; }
    QLineEdit* partialNameField() const { return partialNameField_; }
    ModifierChecks* modifierMatrix() const { return modifierMatrix_; }
    QLabel* captureDescription() const { return captureDescription_; }
    QPushButton* captureButton() const { return captureButton_; }
    bool capturing() const { return captureFor_ != nullptr; }

  private:
    std::unique_ptr<app::VNLMouseAction> makeNewMouseAction(std::uint32_t operation) const;
    // The container's mouse action of this kind; else a new one (operation 1)
    // put into the container.
    app::VNLMouseAction& actionToEdit();
    void handleMouseActionPopupItem(std::uint32_t operation);
    void handleMouseCapturePopupItem(std::uint32_t type);
    void handleControlEnablingForAction(const app::VNLMouseAction* action);
    void setupForCapture();
    void endCapture(bool showButton);
    void failCapture(const std::string& keysetName);
    void displayCaptureResults(app::VNLPoint point, const std::string& name, std::uint32_t type);
    static void selectTag(QComboBox* popup, int tag);

    const std::int64_t type_;
    QComboBox* mouseActionPopUp_;
    QComboBox* mouseCapturePopUp_;
    QCheckBox* partialNameCheck_;
    QLineEdit* partialNameField_;
    ModifierChecks* modifierMatrix_;
    QLabel* captureDescription_;
    QPushButton* captureButton_;
    QProgressBar* captureProgress_;
    // The control a running capture belongs to.
    const app::VNLControl* captureFor_ = nullptr;
    shell::NotificationCenter::Observation endCaptureObservation_;
};

}  // namespace vnl::inspector
