/*
 * Runs the mouse pane for one control kind. Its widgets are an operation popup, a pointer-position
 * popup, modifier checks and an optional partial window name. An edit with no matching action held
 * makes one first through `actionToEdit`. Capturing happens in two steps. The Capture button
 * records the inspected control and posts `VNLStartCapture`. A later `VNLEndCapture` notification
 * calls `handleEndCapture`, which reads the pointer and the window under it and stores the point
 * relative to that window. `handleControlEnablingForAction` keeps the enabled state of the widgets
 * in step with the held action after each change.
 */
#include "app/inspector/VNLMouseActionEditorView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/inspector/InspectorController.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"
#include "platform/log/Log.h"
#include "platform/x11/WindowUnderPointer.h"

namespace vnl::inspector {

namespace {

// Each item's data is its index; indices 1 to 6 line up with the location constants below.
const char* const kLocationTitles[] = {
    "Don't move the pointer",        "From the window's top left",
    "From the window's top right",   "From the top, across the width",
    "From the window's bottom left", "From the window's bottom right",
    "From the bottom, across the width", "On the screen"};
constexpr char kNotRepositioned[] = "The mouse pointer will not be repositioned before clicking.";
constexpr char kSetupText[] =
    "Make sure destination application is visible in background and click Capture button. "
    "Position mouse pointer over desired starting point and hit <Ctrl+K> to complete capture.";
constexpr char kReadyText[] = "Ready to capture mouse pointer Location...\nPress <Ctrl+K> to Capture";
// Stored as the window name when the location type is on the screen.
constexpr char kScreenName[] = "Screen";
// Location types: the corner (or the width) the stored point is measured from.
constexpr std::uint32_t kFromTopLeft = 1;
constexpr std::uint32_t kFromTopRight = 2;
constexpr std::uint32_t kTopAcrossWidth = 3;
constexpr std::uint32_t kFromBottomLeft = 4;
constexpr std::uint32_t kFromBottomRight = 5;
constexpr std::uint32_t kBottomAcrossWidth = 6;
// Across-width locations are stored as a fraction of the width and shown as a percentage.
constexpr double kPercent = 100.0;

// A keyset with signature 0 or the unknown signature is matched by bundle identifier alone.
bool matchedByBundleID(std::uint32_t signature) {
    return signature == 0 || signature == app::VNLKeyset::kUnknownSignature;
}

// The keyset's application: by signature or bundle identifier, and by bundle
// identifier alone for a keyset without a signature.
bool isKeysetsApplication(const app::VNLKeyset& keyset, const workspace::AppIdentity& found) {
    // A keyset with no bundle identifier never matches by bundle.
    const bool sameBundle = keyset.bundleID() && *keyset.bundleID() == found.bundleId;
    if (matchedByBundleID(keyset.signature())) {
        return sameBundle;
    }
    return found.signature == keyset.signature() || sameBundle;
}

// Fills "%.0f" with the numbers in turn and "%@" with the text.
std::string formatCapture(std::string_view format, double first, double second,
                          const std::string& name) {
    std::string out;
    int numbers = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.substr(i, 4) == "%.0f") {
            out += std::to_string(std::lround(numbers++ == 0 ? first : second));
            i += 3;
        } else if (format.substr(i, 2) == "%@") {
            out += name;
            ++i;
        } else if (format.substr(i, 2) == "%%") {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

VNLMouseActionEditorView::VNLMouseActionEditorView(InspectorController& inspector,
                                                   std::int64_t type, QWidget* parent)
    : VNLActionEditorView(inspector, parent),
      type_(type),
      mouseActionPopUp_(new QComboBox(this)),
      mouseCapturePopUp_(new QComboBox(this)),
      partialNameCheck_(new QCheckBox(tr("Window name contains"), this)),
      partialNameField_(new QLineEdit(this)),
      captureDescription_(new QLabel(this)),
      captureButton_(new QPushButton(tr("Capture"), this)),
      captureProgress_(new QProgressBar(this)) {
    // Lists operations 1 through kLastOperation under their names from the constant server; a
    // missing or empty name is shown as "Operation N".
    const app::VNL_Constant_Server& names = inspector.controller().constantServer();
    mouseActionPopUp_->addItem(tr("None"), static_cast<int>(kNoOperation));
    for (std::uint32_t operation = 1; operation <= kLastOperation; ++operation) {
        const std::string_view name = names.mouseActionString(operation).value_or("");
        mouseActionPopUp_->addItem(
            name.empty() ? tr("Operation %1").arg(operation)
                         : QString::fromUtf8(name.data(), static_cast<int>(name.size())),
            static_cast<int>(operation));
    }
    for (std::size_t location = 0; location < std::size(kLocationTitles); ++location) {
        mouseCapturePopUp_->addItem(tr(kLocationTitles[location]), static_cast<int>(location));
    }
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    form->addRow(tr("Operation:"), mouseActionPopUp_);
    form->addRow(tr("Position:"), mouseCapturePopUp_);
    layout->addLayout(form);
    auto* modifiers = new QHBoxLayout();
    // Its check buttons are enabled and disabled together, and clicking any of them stores
    // `flags()` in the action.
    modifierMatrix_ = new ModifierChecks(*this, *modifiers);
    layout->addLayout(modifiers);
    layout->addWidget(partialNameCheck_);
    layout->addWidget(partialNameField_);
    captureDescription_->setWordWrap(true);
    layout->addWidget(captureDescription_);
    layout->addWidget(captureButton_);
    captureProgress_->setRange(0, 1);
    captureProgress_->setTextVisible(false);
    layout->addWidget(captureProgress_);
    layout->addStretch(1);

    connect(mouseActionPopUp_, &QComboBox::activated, this,
            [this](int) { handleActionParameterChange(kOperationTag); });
    connect(mouseCapturePopUp_, &QComboBox::activated, this,
            [this](int) { handleActionParameterChange(kLocationTag); });
    connect(partialNameCheck_, &QCheckBox::clicked, this,
            [this] { handleActionParameterChange(kPartialNameCheckTag); });
    connect(partialNameField_, &QLineEdit::editingFinished, this,
            [this] { handleActionParameterChange(kPartialNameFieldTag); });
    connect(modifierMatrix_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kModifiersTag); });
    connect(captureButton_, &QPushButton::clicked, this,
            &VNLMouseActionEditorView::handleCaptureButton);
    // Any capture end notification reaches this pane; `handleEndCapture` decides whether it
    // applies here.
    endCaptureObservation_ =
        inspector.notifications().addObserver<shell::notification::VNLEndCapture>(
            [this](const shell::notification::VNLEndCapture&) { handleEndCapture(); });
    // The pane starts with the capture button hidden and every dependent widget disabled.
    captureButton_->hide();
    handleControlEnablingForAction(nullptr);
}

VNLMouseActionEditorView::~VNLMouseActionEditorView() = default;

// The action class follows `type_`; an unknown type returns null.
std::unique_ptr<app::VNLMouseAction> VNLMouseActionEditorView::makeNewMouseAction(
    std::uint32_t operation) const {
    switch (type_) {
        case app::ActionType::ButtonMouse:
            return std::make_unique<app::VNLButtonMouseAction>(operation, nullptr);
        case app::ActionType::EncoderMouse:
            return std::make_unique<app::VNLEncoderMouseAction>(operation, nullptr);
        case app::ActionType::FourWayMouse:
            return std::make_unique<app::VNL4WayMouseAction>(operation, nullptr);
        case app::ActionType::ShuttleMouse:
            return std::make_unique<app::VNLShuttleMouseAction>(operation, nullptr);
        case app::ActionType::JogMouse:
            return std::make_unique<app::VNLJogMouseAction>(operation, nullptr);
        default:
            return nullptr;
    }
}

// If nothing is held, or the held action is not a mouse action of this pane's type, a new one with
// operation 1 replaces the container's contents.
app::VNLMouseAction& VNLMouseActionEditorView::actionToEdit() {
    if (auto* held = dynamic_cast<app::VNLMouseAction*>(actionOfPaneType())) {
        return *held;
    }
    action().setAction(makeNewMouseAction(1));
    return dynamic_cast<app::VNLMouseAction&>(*action().action());
}

void VNLMouseActionEditorView::selectTag(QComboBox* popup, int tag) {
    const int index = popup->findData(tag);
    // A value with no item selects the first item.
    popup->setCurrentIndex(index < 0 ? 0 : index);
}

// ---- Edits ---------------------------------------------------------------------

void VNLMouseActionEditorView::updateActionWithDataFromSender(int tag) {
    // Any tag not listed clears the action.
    switch (tag) {
        case kOperationTag:
            handleMouseActionPopupItem(
                static_cast<std::uint32_t>(mouseActionPopUp_->currentData().toInt()));
            break;
        case kLocationTag:
            handleMouseCapturePopupItem(
                static_cast<std::uint32_t>(mouseCapturePopUp_->currentData().toInt()));
            break;
        case kPartialNameCheckTag:
            actionToEdit().setUsePartialWindowName(partialNameCheck_->isChecked());
            // The name field can be edited only while the check is on.
            partialNameField_->setEnabled(partialNameCheck_->isChecked());
            break;
        case kPartialNameFieldTag:
            actionToEdit().setWindowName(partialNameField_->text().toStdString());
            break;
        case kModifiersTag:
            actionToEdit().setModifierFlags(modifierMatrix_->flags());
            break;
        default:
            action().setAction(nullptr);
            break;
    }
}

void VNLMouseActionEditorView::handleMouseActionPopupItem(std::uint32_t operation) {
    // The None item, or any value outside 1..kLastOperation, removes the action and disables the
    // dependent widgets.
    if (operation < 1 || operation > kLastOperation) {
        action().setAction(nullptr);
        handleControlEnablingForAction(nullptr);
        return;
    }
    // Changing the operation keeps the stored location, name and modifiers.
    actionToEdit().setOperation(operation);
    captureDescription_->setText(tr(kNotRepositioned));
    handleControlEnablingForAction(dynamic_cast<app::VNLMouseAction*>(action().action()));
}

void VNLMouseActionEditorView::handleMouseCapturePopupItem(std::uint32_t type) {
    // Choosing a position only offers a capture; the stored point stays as it was until a capture
    // succeeds.
    actionToEdit().setLocationType(type);
    if (type == kDontMove) {
        captureDescription_->setText(tr(kNotRepositioned));
    } else {
        setupForCapture();
    }
    handleControlEnablingForAction(dynamic_cast<app::VNLMouseAction*>(action().action()));
}

void VNLMouseActionEditorView::setupForCapture() {
    captureDescription_->setText(tr(kSetupText));
    captureButton_->show();
}

void VNLMouseActionEditorView::handleControlEnablingForAction(const app::VNLMouseAction* held) {
    // The position popup and the modifiers need a held action of this pane's type with an
    // operation. The name check also needs a location other than don't-move. The name field also
    // needs the partial-name flag.
    const bool ok = held && held->actionType() == type_ && held->operation() != kNoOperation;
    mouseCapturePopUp_->setEnabled(ok);
    for (QAbstractButton* box : modifierMatrix_->buttons()) {
        box->setEnabled(ok);
    }
    const bool checkEnabled = ok && held->locationType() != kDontMove;
    partialNameCheck_->setEnabled(checkEnabled);
    partialNameField_->setEnabled(checkEnabled && held->usePartialWindowName());
}

// ---- Capture ------------------------------------------------------------------

void VNLMouseActionEditorView::handleCaptureButton() {
    captureButton_->hide();
    captureDescription_->setText(tr(kReadyText));
    // A 0..0 range makes Qt show a busy bar until `endCapture` restores 0..1.
    captureProgress_->setRange(0, 0);
    // Remembers which control the capture belongs to; `handleEndCapture` compares it with the
    // control being inspected at the end.
    captureFor_ = inspector().theControl();
    inspector().notifications().post(shell::notification::VNLStartCapture{}, this);
}

void VNLMouseActionEditorView::endCapture(bool showButton) {
    captureProgress_->setRange(0, 1);
    captureButton_->setVisible(showButton);
    captureFor_ = nullptr;
}

// The Capture button is shown again so the user can retry.
void VNLMouseActionEditorView::failCapture(const std::string& keysetName) {
    captureDescription_->setText(tr("Please place the mouse pointer over the application %1")
                                     .arg(QString::fromStdString(keysetName)));
    endCapture(true);
}

void VNLMouseActionEditorView::handleEndCapture() {
    auto* held = dynamic_cast<app::VNLMouseAction*>(actionOfPaneType());
    // Only the pane of the control the capture began on stores the point: a
    // capture is never written into another control's action.
    if (!held || !captureFor_ || captureFor_ != inspector().theControl()) {
        // With no capture pending, the notification is ignored without a log entry.
        if (captureFor_) {
            log::info("mouse capture: the inspected control changed; the capture is dropped");
            endCapture(false);
        }
        return;
    }
    x11::WindowUnderPointer& lookup = inspector().windowLookup();
    const app::VNLModelData* model = inspector().controller().modelData();
    const app::VNLKeyset* keyset = model ? model->selectedKeyset() : nullptr;
    const std::string keysetName = keyset ? keyset->name().value_or("") : std::string();
    const auto pointer = lookup.pointer();
    // Without a pointer position, nothing is stored.
    if (!pointer) {
        failCapture(keysetName);
        return;
    }
    const std::uint32_t type = held->locationType();
    // On-screen locations keep the raw pointer position and the name "Screen".
    app::VNLPoint location{static_cast<double>(pointer->x), static_cast<double>(pointer->y)};
    std::string windowName = kScreenName;
    if (type != kOnScreen) {
        const auto window = lookup.windowUnderPointer();
        // A positive width is needed because the across-width types divide by it.
        if (!keyset || !window || window->width <= 0 ||
            !isKeysetsApplication(*keyset, window->application)) {
            log::info("mouse capture: the pointer is not over %s's window", keysetName.c_str());
            failCapture(keysetName);
            return;
        }
        // Example: a window at (100,50), 800×600, with the pointer at (300,450), gives dx 200 and
        // dy 400. The types then yield top-left (200,400), top-right (600,400), top across width
        // (0.25,400), bottom-left (200,200), bottom-right (600,200) and bottom across width
        // (0.25,200).
        const double dx = pointer->x - window->position.x;
        const double dy = pointer->y - window->position.y;
        const double width = window->width;
        const double height = window->height;
        switch (type) {
            case kFromTopLeft:
                location = {dx, dy};
                break;
            case kFromTopRight:
                location = {width - dx, dy};
                break;
            case kTopAcrossWidth:
                location = {dx / width, dy};
                break;
            case kFromBottomLeft:
                location = {dx, height - dy};
                break;
            case kFromBottomRight:
                location = {width - dx, height - dy};
                break;
            case kBottomAcrossWidth:
                location = {dx / width, height - dy};
                break;
            // Any other type keeps the raw pointer position but still takes the window's title.
            default:
                break;
        }
        windowName = window->title;
    }
    // The point is stored and the inspector is told before the widgets are refreshed, so the
    // description shows the stored values.
    held->setLocation(location);
    held->setWindowName(windowName);
    inspector().actionParameterChanged();
    handleControlEnablingForAction(held);
    displayCaptureResults(location, windowName, type);
    endCapture(false);
}

void VNLMouseActionEditorView::displayCaptureResults(app::VNLPoint point, const std::string& name,
                                                     std::uint32_t type) {
    const std::string_view format =
        inspector().controller().constantServer().captureModeFormatString(type);
    // Don't-move and types beyond on-screen show their format text unfilled. The others fill the
    // first number with y and the second with x; across-width x is scaled, e.g. 0.25 becomes 25.
    if (type == kDontMove || type > kOnScreen) {
        captureDescription_->setText(QString::fromUtf8(format.data(), static_cast<int>(format.size())));
    } else {
        const bool fraction = type == kTopAcrossWidth || type == kBottomAcrossWidth;
        captureDescription_->setText(QString::fromStdString(
            formatCapture(format, point.y, fraction ? point.x * kPercent : point.x, name)));
    }
    // The name field always shows the captured or stored window name.
    partialNameField_->setText(QString::fromStdString(name));
}

// ---- Showing ---------------------------------------------------------------------

void VNLMouseActionEditorView::updateForNewAction() {
    const auto* held = dynamic_cast<const app::VNLMouseAction*>(actionOfPaneType());
    if (held) {
        selectTag(mouseActionPopUp_, static_cast<int>(held->operation()));
        selectTag(mouseCapturePopUp_, static_cast<int>(held->locationType()));
        partialNameCheck_->setChecked(held->usePartialWindowName());
        modifierMatrix_->setFlags(held->modifierFlags());
        const std::string name = held->windowName().value_or("");
        displayCaptureResults(held->location(), name, held->locationType());
        // The name field stays empty for don't-move, although the description above was filled
        // from the same name.
        partialNameField_->setText(held->locationType() != kDontMove ? QString::fromStdString(name)
                                                                     : QString());
    } else {
        selectTag(mouseActionPopUp_, 0);
        selectTag(mouseCapturePopUp_, 0);
        partialNameCheck_->setChecked(false);
        modifierMatrix_->setFlags(0);
        partialNameField_->clear();
        captureDescription_->clear();
    }
    handleControlEnablingForAction(held);
    // Clears any busy bar or Capture button left over from the previously inspected action.
    captureProgress_->setRange(0, 1);
    captureButton_->hide();
}

}  // namespace vnl::inspector
