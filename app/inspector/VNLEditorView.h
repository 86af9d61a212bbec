#pragma once
// The frame for one kind of control in the inspector: the latch check box,
// the colour choosers (two colour grids, or the 64-colour picker with its
// on/off selector), the description of the current action and a tab view
// with one tab (one action editor pane) per kind of action the control can
// carry. Every outlet may be absent; each operation checks for its own.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "app/inspector/ColorCodeMatrix.h"
#include "app/shell/NotificationCenter.h"
#include "app/surface/kit/TaggedTabWidget.h"
#include "app/surface/kit/cpkr_ColorPickerController.h"

namespace vnl::inspector {

class VNLEditorView : public QWidget {
    Q_OBJECT

  public:
    // Ids of the on/off selector's two buttons.
    static constexpr int kOnColorTag = 0;
    static constexpr int kOffColorTag = 1;

    VNLEditorView(shell::NotificationCenter& notifications, QWidget* parent = nullptr);

    void setActionDescriptorField(QLabel* field) { actionDescriptorField_ = field; }
    void setEditorTabs(surface::TaggedTabWidget* tabs) { editorTabs_ = tabs; }
    void setLatchedCheckbox(QCheckBox* box) { latchedCheckbox_ = box; }
    void setOnColorEditor(ColorCodeMatrix* editor) { onColorEditor_ = editor; }
    void setOffColorEditor(ColorCodeMatrix* editor) { offColorEditor_ = editor; }
    void setHiResColorEditor(surface::cpkr_ColorPickerController* picker) {
        hiResColorEditor_ = picker;
    }
    void setOnOffColorMatrix(QButtonGroup* selector) { onOffColorMatrix_ = selector; }
    // The emulation tab's pane and the notice above it.
    void setEmulationPane(QWidget* pane, QLabel* notice) {
        emulationPane_ = pane;
        emulationNotice_ = notice;
    }

    QLabel* actionDescriptorField() const { return actionDescriptorField_; }
    surface::TaggedTabWidget* editorTabs() const { return editorTabs_; }
    QCheckBox* latchedCheckbox() const { return latchedCheckbox_; }
    ColorCodeMatrix* onColorEditor() const { return onColorEditor_; }
    ColorCodeMatrix* offColorEditor() const { return offColorEditor_; }
    surface::cpkr_ColorPickerController* hiResColorEditor() const { return hiResColorEditor_; }
    QButtonGroup* onOffColorMatrix() const { return onOffColorMatrix_; }
    QLabel* emulationNotice() const { return emulationNotice_; }
    bool locked() const { return locked_; }

    // Descriptions separate their lines with " | ".
    void setActionDescriptor(const std::string& text);
    void selectActionEditor(int index);
    // The first tab when no tab has that identifier.
    void selectActionEditorWithIdentifier(const QString& identifier);
    void setLatched(bool latched);
    // With the picker: shown there while the selector names that colour.
    void setOnColor(std::int64_t code);
    void setOffColor(std::int64_t code);
    // Why the emulation pane cannot be used now, shown over the pane, which
    // is then greyed; an empty text opens the pane.
    void setEmulationUnavailable(const QString& reason);

  private:
    void applyLockState();
    bool pickerShows(int selectorTag, std::int64_t code);

    bool locked_ = false;
    QPointer<QLabel> actionDescriptorField_;
    QPointer<surface::TaggedTabWidget> editorTabs_;
    QPointer<QCheckBox> latchedCheckbox_;
    QPointer<ColorCodeMatrix> onColorEditor_;
    QPointer<ColorCodeMatrix> offColorEditor_;
    QPointer<surface::cpkr_ColorPickerController> hiResColorEditor_;
    QPointer<QButtonGroup> onOffColorMatrix_;
    QPointer<QWidget> emulationPane_;
    QPointer<QLabel> emulationNotice_;
    shell::NotificationCenter::Observation lockObservation_;
};

}  // namespace vnl::inspector
