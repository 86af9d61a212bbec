#pragma once
// The icon pane of an LCD button: one cell per built-in icon of the unit and
// a "No Icon" cell; a cell makes the button show that icon.

#include <QButtonGroup>
#include <cstdint>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class TEsselLCDButtonDisplayIconActionEditorView : public VNLActionEditorView {
    Q_OBJECT

  public:
    static constexpr int kIconMatrixTag = 0;
    static constexpr std::int64_t kNoIcon = 100;

    explicit TEsselLCDButtonDisplayIconActionEditorView(InspectorController& inspector,
                                                        QWidget* parent = nullptr);

    std::int64_t actionType() const override;
    void updateActionWithDataFromSender(int tag) override;
    void updateForNewAction() override;

    QButtonGroup* iconMatrix() const { return iconMatrix_; }
    std::int64_t romIcon() const { return romIcon_; }

  private:
    void selectIcon(std::int64_t icon);

    QButtonGroup* iconMatrix_;
    std::int64_t romIcon_ = kNoIcon;
};

}  // namespace vnl::inspector
