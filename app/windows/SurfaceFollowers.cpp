/*
 * Registers, for every view class, a factory that first builds the widget with the kit and then
 * attaches a follower chosen by the class's widget kind and role. Each follower is handed to its
 * widget through adoptChild. Classes that match no case are built without a follower.
 */
#include "app/windows/SurfaceFollowers.h"

#include "app/surface/builder/KitFactories.h"
#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/LayerSelectMatrix.h"
#include "app/surface/kit/PictureButton.h"
#include "app/surface/kit/QtOwnership.h"
#include "app/windows/ButtonDisplayMatrixFollower.h"
#include "app/windows/ButtonDisplayRadioFollower.h"
#include "app/windows/DisplayMatrixFollower.h"
#include "app/windows/DisplayViewFollower.h"
#include "app/windows/FinishFollower.h"
#include "app/windows/LayerSelectorFollower.h"
#include "app/windows/LcdKeyMatrixFollower.h"
#include "app/windows/LcdRadioButtonFollower.h"
#include "app/windows/PictureButtonFollower.h"
#include "app/windows/RadioControlFollower.h"

namespace vnl::surface {

namespace {

// The widget is cast to the kind the follower needs, and a widget of another kind gets no
// follower. Any extra constructor arguments are passed on after the context and the widget.
template <class F, class Widget, class... Rest>
void follow(QWidget* widget, const FollowContext& context, Rest... rest) {
    if (auto* followed = dynamic_cast<Widget*>(widget)) {
        adoptChild(followed, std::make_unique<F>(context, *followed, rest...));
    }
}

void attachToMatrix(QWidget* widget, const ViewClass& viewClass, const FollowContext& context) {
    // The order of the tests matters: the LCD button display type is tried before the general
    // display matrix, and LCD colours before the standard set-up. A control matrix with neither
    // gets no follower.
    if (viewClass.role == ViewRole::DisplayMatrix &&
        viewClass.displayType == ViewClass::kLcdButtonDisplayType) {
        follow<ButtonDisplayMatrixFollower, CellMatrix>(widget, context);
    } else if (viewClass.role == ViewRole::DisplayMatrix) {
        follow<DisplayMatrixFollower, CellMatrix>(widget, context, viewClass.displayType);
    } else if (viewClass.role == ViewRole::ControlMatrix && viewClass.lcdColours) {
        follow<LcdKeyMatrixFollower, CellMatrix>(widget, context);
    } else if (viewClass.role == ViewRole::ControlMatrix && viewClass.standardSetUp) {
        follow<MatrixFollower, CellMatrix>(widget, context);
    }
}

// A negative trackball number means the button is not a ring; for example, -1 gives nothing and 2
// gives ring 2.
std::optional<std::int64_t> trackballOf(const ViewClass& viewClass) {
    return viewClass.trackballNumber >= 0 ? std::optional<std::int64_t>(viewClass.trackballNumber)
                                          : std::nullopt;
}

}  // namespace

void SurfaceFollowers::install(ClassRegistry& classes, const FollowContext& context) {
    for (const ViewClass& viewClass : allViewClasses()) {
        // The kit factory is looked up once per class and captured by value, while the context is
        // captured by reference and so must outlive every window loaded through the registry.
        classes.set(viewClass.name, [kit = KitFactories::factoryFor(viewClass.widget), &context](
                                        const ViewSpec& spec, const ViewClass& made,
                                        const SurfaceContext& surface, QWidget& parent) {
            const BuiltView built = kit(spec, made, surface, parent);
            // The follower is attached as soon as the widget is made, before the built view is
            // handed back to the loader.
            attach(built, made, context);
            return built;
        });
    }
}

void SurfaceFollowers::attach(const BuiltView& built, const ViewClass& viewClass,
                              const FollowContext& context) {
    switch (viewClass.widget) {
        case KitWidget::CellMatrix:
            attachToMatrix(built.widget, viewClass, context);
            break;
        case KitWidget::LayerSelectMatrix:
            follow<LayerSelectorFollower, LayerSelectMatrix>(built.widget, context);
            break;
        case KitWidget::PictureButton:
            follow<PictureButtonFollower, PictureButton>(built.widget, context,
                                                         trackballOf(viewClass));
            break;
        case KitWidget::ImageStateButton:
            if (viewClass.role == ViewRole::ControlButton && viewClass.lcdColours) {
                // kyBank chooses the banked variant, the 24-channel unit's button, whose controls
                // are counted over all banks.
                follow<LcdRadioButtonFollower, ImageStateButton>(built.widget, context,
                                                                 viewClass.kyBank);
            } else if (viewClass.role == ViewRole::ControlButton) {
                follow<RadioControlFollower, ImageStateButton>(built.widget, context);
            } else if (viewClass.role == ViewRole::DisplayButton) {
                follow<ButtonDisplayRadioFollower, ImageStateButton>(built.widget, context,
                                                                     viewClass.kyBank);
            }
            break;
        case KitWidget::DisplayView:
            follow<DisplayViewFollower, DisplayView>(built.widget, context);
            break;
        // Other widget kinds are built without followers.
        default:
            break;
    }
}

void SurfaceFollowers::followFinish(PictureWindow& window, const FollowContext& context) {
    // The finish follower is handed to the window itself.
    adoptChild(&window, std::make_unique<FinishFollower>(context, window));
}

}  // namespace vnl::surface
