#pragma once
// The inspector: takes up the control or display the application controller
// announces, shows its user name, latch, colours, brightness and
// sensitivities and the editor view of its type with the tab of its action's
// kind, and turns every user edit into a notification that the application
// controller applies (with undo where that is defined) and passes on to the
// driver. It never changes the model: the panes edit a copy of the control's
// action held in `editedAction`.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/inspector/InspectorPanel.h"
#include "app/inspector/VNLEditorView.h"
#include "app/model/BuiltInCommandFile.h"
#include "app/model/VNLActionContainer.h"
#include "app/shell/NotificationCenter.h"
#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/cpkr_ColorPickerController_Delegate.h"

namespace vnl::app {
class VNLControl;
}
namespace vnl::shell {
class VNLController;
}
namespace vnl::workspace {
class DesktopEntryIndex;
}
namespace vnl::x11 {
class WindowUnderPointer;
}

namespace vnl::inspector {

class InspectorController : public QObject, public surface::cpkr_ColorPickerController_Delegate {
    Q_OBJECT

  public:
    // Editor views by control type; type 12 shares the button's view.
    static constexpr int kEditorCount = 13;
    static constexpr int kNoEditor = -1;
    // Sliders of the panel (ours: the stored values' useful ranges).
    static constexpr int kMaxBrightness = 127;
    static constexpr int kMaxJogSensitivity = 127;
    static constexpr int kMaxJoystickSensitivity = 10;

    InspectorController(shell::VNLController& controller, InspectorPanel& panel);
    ~InspectorController() override;

    // The panel with its inspector inside, as the application controller
    // makes it on first use.
    static std::unique_ptr<QWidget> makeInspector(shell::VNLController& controller,
                                                  const std::string& nibName);
    // The inspector of such a panel.
    static InspectorController* of(QWidget* panel);

    shell::NotificationCenter& notifications() const;
    shell::VNLController& controller() const { return controller_; }
    InspectorPanel& panel() const { return panel_; }
    app::VNLActionContainer& editedAction() { return editedAction_; }
    // The inspected control, while the model still holds it.
    app::VNLControl* theControl() const;
    bool controlIsADisplay() const { return controlIsADisplay_; }
    bool copyToAllLayers() const { return copyToAllLayers_; }
    int selectedEditor() const { return selectedEditor_; }
    // Which colour the picker edits: the on colour (0) or the off colour (1).
    std::uint8_t currentStateColor() const { return currentStateColor_; }
    // Pictures of the editor views' own widgets.
    const surface::ImageCatalog& images() const { return images_; }
    VNLEditorView* editorView(int index) const;
    VNLEditorView* shownEditorView() const { return editorView(selectedEditor_); }

    QLineEdit* userNameField() const { return userNameField_; }
    QSlider* brightnessSlider() const { return brightnessSlider_; }
    QSlider* sensitivitySlider() const { return sensitivitySlider_; }
    QSlider* joystickSensitivitySlider() const { return joystickSensitivitySlider_; }
    QPushButton* deleteActionButton() const { return deleteActionButton_; }
    QCheckBox* allLayersCopyCheckbox() const { return allLayersCopyCheckbox_; }

    // The built-in command list in the support folder (the XDG variables as
    // they are now).
    static std::filesystem::path builtInCommandFile();
    // That file as the built-in panes share it.
    app::BuiltInCommandFile& builtInCommands() { return builtInCommands_; }

    // What a mouse-position capture asks about the window under the pointer
    // (the X display's, made on first use).
    x11::WindowUnderPointer& windowLookup();
    void setWindowLookup(std::unique_ptr<x11::WindowUnderPointer> lookup);

    // ---- What the panes and the panel's widgets call ----------------------
    void actionParameterChanged();
    void changeUserName(const std::string& name);
    void notifyOfUserNameChange(const std::string& name);
    void handleLatchStateChange(bool latched);
    void handleOnColorChange(std::int64_t code);
    void handleOffColorChange(std::int64_t code);
    // The picker's on/off selector: shows and edits that colour from now on.
    void handleOnOffColorMatrix(int tag);
    void colorPickerChangedColor(surface::cpkr_ColorPickerController& picker,
                                 std::uint8_t sixBitColor) override;
    void handleBrightnessChange(int value);
    void handleSensitivityChange(int value);
    void handleJoystickSensitivityChange(int value);
    void handleDeleteAction();
    void handleCopyToAllLayersChange(bool on);
    // Why the emulation tab has nothing to edit for the inspected control,
    // with the way to choose an emulation mode; empty when it has: emulation
    // only for keysets that emulate (mode C: only for a button or a jog
    // wheel).
    QString emulationUnavailableReason() const;

    // ---- Taking up a control ---------------------------------------------
    void updateForNewControl(app::VNLControl* control);
    void setEditor(std::int64_t index);
    void updateControlEditor();
    void updateActionEditor();
    void updateActionDescriptorField();
    void updateDeleteActionButton();
    // Every editor view's emulation tab says why it is greyed, or opens.
    void updateEmulationNotices();

  private:
    void buildPanel();
    void observe();
    void handleControlSelection(app::VNLControl* control);
    // `reshow` shows the control anew even when it is the one shown.
    void handleControlPropertyChange(app::VNLControl* control, bool reshow);
    void handleDisplaySelectionChange(app::VNLControl* display);
    // Posts `edit` with the "copy to all layers" choice filled in.
    template <typename Edit>
    void postEdit(Edit edit);
    // A slot of a keyset: a control or a display of a group of a layer.
    struct ControlAddress {
        std::int64_t keyset = -1;
        std::int64_t layer = 0;
        std::int64_t group = 0;
        std::int64_t index = 0;
        bool display = false;
    };
    void rememberAddress(const app::VNLControl* control);
    app::VNLControl* controlAt(const ControlAddress& address) const;
    static void setSliderQuietly(QSlider* slider, std::int64_t value);
    void enableSlidersFor(const app::VNLControl* control);

    shell::VNLController& controller_;
    InspectorPanel& panel_;
    surface::ImageCatalog images_;
    app::BuiltInCommandFile builtInCommands_{builtInCommandFile()};
    app::VNLActionContainer editedAction_;
    bool controlIsADisplay_ = false;
    bool copyToAllLayers_ = false;
    std::uint8_t currentStateColor_ = VNLEditorView::kOnColorTag;
    std::uint64_t currentOnColor_ = 0;
    std::uint64_t currentOffColor_ = 0;
    int selectedEditor_ = kNoEditor;
    // The inspected control and where it lives: the model may drop it (a
    // keyset deleted or replaced), so it is looked up again before use.
    app::VNLControl* theControl_ = nullptr;
    ControlAddress address_;

    std::array<VNLEditorView*, kEditorCount> editorList_{};
    QPointer<QLineEdit> userNameField_;
    QPointer<QSlider> brightnessSlider_;
    QPointer<QSlider> sensitivitySlider_;
    QPointer<QSlider> joystickSensitivitySlider_;
    QPointer<QPushButton> deleteActionButton_;
    QPointer<QCheckBox> allLayersCopyCheckbox_;
    QPointer<QStackedWidget> editorContainer_;
    std::vector<shell::NotificationCenter::Observation> observations_;
    std::unique_ptr<workspace::DesktopEntryIndex> desktopEntries_;
    std::unique_ptr<x11::WindowUnderPointer> windowLookup_;
};

}  // namespace vnl::inspector
