#pragma once
// The emulation pane of an LCD line: no emulation, or the line shows what the
// host writes to one of the emulated surface's displays (its first or second
// LCD line, or its pot values).

#include <QButtonGroup>
#include <QComboBox>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class VNLLCDDisplayEmulationActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kEmulationMatrixTag = 5;
    static constexpr int kEmulationPopupTag = 6;
    static constexpr int kNoEmulationCell = 0;
    static constexpr int kEmulateCell = 1;

    explicit VNLLCDDisplayEmulationActionEditorView(InspectorController& inspector,
                                                    QWidget* parent = nullptr);

    std::int64_t actionType() const override;
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    QButtonGroup* emulationMatrix() const { return emulationMatrix_; }
    QComboBox* emulationPopup() const { return emulationPopup_; }

  private:
    std::unique_ptr<app::VNLAction> makeCustomEmulationDisplayAction() const;

    QButtonGroup* emulationMatrix_;
    QComboBox* emulationPopup_;
};

}  // namespace vnl::inspector
