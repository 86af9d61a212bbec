/*
 * Assembles one editor view per control type, from top to bottom: the action description label, a
 * latch check box for both button types, colour editors chosen by type, and a tab widget filled
 * with the panes ActionPaneFactory returns. Each widget built here is also handed to the view
 * through a setter, so the view can later update it without searching. Only the emulation pane is
 * wrapped in a page with a hidden notice above it, and the view receives both. Latch, ring and
 * colour edits go straight to the InspectorController's handlers.
 */
#include "app/inspector/EditorViewFactory.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "app/inspector/ActionPaneFactory.h"
#include "app/inspector/InspectorController.h"
#include "app/model/VNLControl.h"
#include "app/surface/kit/QtOwnership.h"

namespace vnl::inspector {

namespace {

// The trackball ring's colours, by code: plain, green, blue, red, white.
const QColor kRingColors[] = {QColor(0x60, 0x60, 0x60), QColor(0x20, 0xC0, 0x40),
                              QColor(0x30, 0x60, 0xFF), QColor(0xE0, 0x20, 0x20),
                              QColor(0xF0, 0xF0, 0xF0)};
// Five columns put all five ring colours in a single row.
constexpr int kRingColorColumns = 5;
// Compared with each pane's identifier in make to find the pane that gets the notice page.
constexpr char kEmulationTab[] = "EMUL";

}  // namespace

// Button and multi-colour button share family 1, and four-way and joystick share family 3. Any
// type not listed in the switch gives no family.
std::optional<std::int64_t> EditorViewFactory::actionFamilyOf(std::int64_t controlType) {
    using namespace app::ControlType;
    switch (controlType) {
        case Button:
        case MultiColorButton:
            return 1;
        case Encoder:
            return 2;
        case FourWay:
        case Joystick:
            return 3;
        case Shuttle:
            return 4;
        case Jog:
            return 5;
        default:
            return std::nullopt;
    }
}

std::unique_ptr<VNLEditorView> EditorViewFactory::make(std::int64_t controlType,
                                                       InspectorController& inspector) {
    auto view = std::make_unique<VNLEditorView>(inspector.notifications());
    // The object name carries the type; for example, type 3 gives editor3.
    view->setObjectName(QString("editor%1").arg(controlType));
    auto* layout = new QVBoxLayout(view.get());

    auto* description = new QLabel(view.get());
    description->setWordWrap(true);
    description->setAccessibleName(QObject::tr("Action"));
    layout->addWidget(description);
    view->setActionDescriptorField(description);

    if (controlType == app::ControlType::Button ||
        controlType == app::ControlType::MultiColorButton) {
        auto* latch = new QCheckBox(QObject::tr("Latching"), view.get());
        QObject::connect(latch, &QCheckBox::clicked, &inspector,
                         [&inspector](bool on) { inspector.handleLatchStateChange(on); });
        layout->addWidget(latch);
        view->setLatchedCheckbox(latch);
    }
    // Each addition appends to the same vertical layout, so the colour editors land below the
    // latch box and above the tabs.
    addColorEditors(*view, controlType, inspector);

    auto* tabs = new surface::TaggedTabWidget(view.get());
    // Each pane is moved out of its Pane, so the tab widget or the emulation page becomes its
    // owner. Tabs are added in the order panesFor returns them.
    for (ActionPaneFactory::Pane& pane : ActionPaneFactory::panesFor(controlType, inspector)) {
        if (pane.identifier == kEmulationTab) {
            tabs->addTaggedTab(emulationPage(*view, std::move(pane.view)), pane.label,
                               pane.identifier);
        } else {
            tabs->addTaggedTab(surface::adoptChild(tabs, std::move(pane.view)), pane.label,
                               pane.identifier);
        }
    }
    // Stretch factor 1 gives the tabs all the spare height.
    layout->addWidget(tabs, 1);
    view->setEditorTabs(tabs);
    return view;
}

// The emulation pane under a notice that says, while the keyset's emulation
// mode leaves the pane nothing to do, why and how to choose a mode.
QWidget* EditorViewFactory::emulationPage(VNLEditorView& view,
                                          std::unique_ptr<VNLActionEditorView> pane) {
    auto* page = new QWidget(&view);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* notice = new QLabel(page);
    notice->setWordWrap(true);
    notice->setObjectName("emulationNotice");
    // Starts hidden. The view receives the notice through setEmulationPane and decides when it
    // shows.
    notice->hide();
    layout->addWidget(notice);
    VNLActionEditorView* shown = surface::adoptChild(page, std::move(pane));
    layout->addWidget(shown, 1);
    // The notice stands where the pane's widgets begin.
    if (const QLayout* inner = shown->layout()) {
        const QMargins margins = inner->contentsMargins();
        // The bottom margin is zero so the notice sits directly on the pane.
        notice->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    }
    view.setEmulationPane(shown, notice);
    return page;
}

void EditorViewFactory::addColorEditors(VNLEditorView& view, std::int64_t controlType,
                                        InspectorController& inspector) {
    // This is the QVBoxLayout that make gave the view, so editors added here follow the latch box.
    QLayout* layout = view.layout();
    if (controlType == app::ControlType::FourWay) {
        std::vector<std::int64_t> codes;
        // The codes run from 0 to 4, the indices of kRingColors, so the code a swatch reports
        // indexes its own colour.
        for (std::size_t code = 0; code < std::size(kRingColors); ++code) {
            codes.push_back(static_cast<std::int64_t>(code));
        }
        ColorCodeMatrix* ring = surface::adoptChild(
            &view,
            std::make_unique<ColorCodeMatrix>(codes, kRingColorColumns, [](std::int64_t code) {
                return kRingColors[static_cast<std::size_t>(code)];
            }));
        ring->setAccessibleName(QObject::tr("Ring colour"));
        QObject::connect(ring, &ColorCodeMatrix::colorChosen, &inspector,
                         [&inspector](std::int64_t code) { inspector.handleOnColorChange(code); });
        layout->addWidget(ring);
        view.setOnColorEditor(ring);
    }
    if (controlType == app::ControlType::MultiColorButton) {
        addColorPicker(view, inspector);
    }
}

void EditorViewFactory::addColorPicker(VNLEditorView& view, InspectorController& inspector) {
    // A QButtonGroup is exclusive by default, so only one of the two radio buttons stays checked.
    // Its ids are the on and off tags.
    auto* selector = new QButtonGroup(&view);
    auto* row = new QHBoxLayout();
    for (const auto& [tag, title] :
         {std::pair{VNLEditorView::kOnColorTag, QObject::tr("On colour")},
          std::pair{VNLEditorView::kOffColorTag, QObject::tr("Off colour")}}) {
        auto* choice = new QRadioButton(title, &view);
        // The initial check follows the state colour the inspector is editing when the view is
        // built.
        choice->setChecked(tag == inspector.currentStateColor());
        selector->addButton(choice, tag);
        row->addWidget(choice);
    }
    row->addStretch(1);
    QObject::connect(selector, &QButtonGroup::idClicked, &inspector,
                     [&inspector](int tag) { inspector.handleOnOffColorMatrix(tag); });
    // With the inspector as its delegate, the picker's chosen colours reach
    // colorPickerChangedColor. That handler applies each colour to the on or off state picked by
    // the radio buttons.
    auto* picker = surface::adoptChild(
        &view, std::make_unique<surface::cpkr_ColorPickerController>(inspector.images()));
    picker->setAccessibleName(QObject::tr("Colour"));
    picker->setDelegate(&inspector);
    // The cast holds only because make gives every view a QVBoxLayout. addLayout needs the box
    // layout type.
    auto* layout = static_cast<QVBoxLayout*>(view.layout());
    layout->addLayout(row);
    layout->addWidget(picker);
    view.setOnOffColorMatrix(selector);
    view.setHiResColorEditor(picker);
}

}  // namespace vnl::inspector
