/*
 * Builds a picture window from a window layout in three passes over one shared list of made views.
 * makeAll creates every view depth-first through the class registry and adds it to the window.
 * connectAll wires outlets, actions and delegates to the owner. awakeAll runs each view's set-up,
 * then the window's, then the owner's. Every object exists before anything is connected, and every
 * connection is made before any set-up runs. The background picture is made and connected before
 * any view, and a class the registry does not know ends the build with null.
 */
#include "app/surface/builder/LayoutBuilder.h"

#include <vector>

#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/PictureView.h"
#include "app/surface/kit/QtOwnership.h"
#include "app/surface/kit/RadioController.h"
#include "platform/log/Log.h"

namespace vnl::surface {

namespace {

// A delegate name equal to this makes the owner the delegate of a radio controller or a display
// view; any other name leaves those delegates unset.
constexpr std::string_view kOwnerDelegate = "owner";

// One made view with the layout entry it came from; spec points into the layout's view vectors, so
// the layout must outlive the Build that holds it.
struct Made {
    const ViewSpec* spec;
    BuiltView built;
    RadioController* controller;  // the radio controller the view belongs to, if any
};

// State shared by the three passes; made_ lists views in document order with each parent before
// its children, and the later passes walk it in that same order.
class Build {
  public:
    Build(const WindowLayout& layout, const SurfaceContext& context, const ClassRegistry& classes,
          InterfaceOwner& owner, PictureWindow& window)
        : layout_(layout), context_(context), classes_(classes), owner_(owner), window_(window) {}

    bool makeAll(const std::vector<ViewSpec>& views, RadioController* controller);
    void connectAll();
    void awakeAll();

  private:
    void connect(const Made& made);

    const WindowLayout& layout_;
    const SurfaceContext& context_;
    const ClassRegistry& classes_;
    InterfaceOwner& owner_;
    PictureWindow& window_;
    std::vector<Made> made_;
};

// Depth-first: a view's children are made right after it. The parent is passed to them as their
// controller only when its object is a RadioController, since the dynamic_cast gives null
// otherwise. The first view whose class lacks a view class or a factory stops the whole walk.
bool Build::makeAll(const std::vector<ViewSpec>& views, RadioController* controller) {
    for (const ViewSpec& spec : views) {
        const ViewClass* viewClass = findViewClass(spec.className);
        const ClassRegistry::Factory* factory = classes_.find(spec.className);
        if (!viewClass || !factory) {
            log::error("%s: unknown class", describeView(layout_, spec).c_str());
            return false;
        }
        // A factory may give no view; the entry is still recorded so its object can take an outlet
        // or a controller.
        const BuiltView built = (*factory)(spec, *viewClass, context_, window_);
        made_.push_back({&spec, built, controller});
        if (built.view) {
            window_.addView(*built.view);
        }
        if (!spec.views.empty() &&
            !makeAll(spec.views, dynamic_cast<RadioController*>(built.object))) {
            return false;
        }
    }
    return true;
}

// A button under a radio controller is handed to that controller instead of getting its own
// action. Any other view with an action name gets the owner's action, or a warning when the owner
// has no action by that name.
void Build::connect(const Made& made) {
    const ViewSpec& spec = *made.spec;
    if (!spec.outlet.empty() && made.built.object) {
        owner_.connectOutlet(spec.outlet, *made.built.object);
    }
    if (auto* button = dynamic_cast<ImageStateButton*>(made.built.object);
        button && made.controller) {
        made.controller->addButton(*button);
    } else if (!spec.action.empty() && made.built.view) {
        SurfaceView::Action action = owner_.actionNamed(spec.action);
        if (action) {
            made.built.view->setAction(std::move(action));
        } else {
            log::warning("%s: the owner has no action \"%s\"", describeView(layout_, spec).c_str(),
                         spec.action.c_str());
        }
    }
    if (spec.delegate != kOwnerDelegate) {
        return;
    }
    if (auto* controller = dynamic_cast<RadioController*>(made.built.object)) {
        // The lambda holds the owner by reference, so the owner must outlive the window and its
        // views.
        controller->setDelegate([&owner = owner_](RadioController& sender, std::int64_t value) {
            owner.radioControllerChangedState(sender, value);
        });
    } else if (auto* display = dynamic_cast<DisplayView*>(made.built.object)) {
        display->setDelegate([&owner = owner_](std::int64_t index, std::int64_t group) {
            owner.handleDisplay(index, group);
        });
    }
}

void Build::connectAll() {
    for (const Made& made : made_) {
        connect(made);
    }
    // Set after every view is connected, so windowIsAwake reaches the owner once the window's own
    // set-up runs in awakeAll.
    window_.setDelegate([&owner = owner_] { owner.windowIsAwake(); });
}

// Views wake in the order they were made, and only then the window and finally the owner, so both
// see fully set-up views.
void Build::awakeAll() {
    for (const Made& made : made_) {
        if (made.built.view) {
            made.built.view->awakeFromLayout();
        }
    }
    window_.awakeFromLayout();
    owner_.awakeFromLayout();
}

}  // namespace

LayoutBuilder::LayoutBuilder(const SurfaceContext& context, const ClassRegistry& classes)
    : context_(context), classes_(classes) {}

// The window is fixed to the layout's content size, and a background picture, when the layout has
// one, covers that whole area. Its outlet is connected at once, not in connectAll.
std::unique_ptr<PictureWindow> LayoutBuilder::build(const WindowLayout& layout,
                                                    InterfaceOwner& owner) const {
    auto window = std::make_unique<PictureWindow>();
    window->setObjectName(QString::fromStdString(layout.name));
    window->setWindowTitle(QString::fromStdString(layout.title));
    window->setFixedSize(layout.contentSize.width, layout.contentSize.height);
    if (layout.background) {
        auto* picture = adoptChild(window.get(), std::make_unique<PictureView>(context_.images));
        picture->setGeometry(0, 0, layout.contentSize.width, layout.contentSize.height);
        picture->setImage(layout.background->image);
        window->setPictureView(picture);
        if (!layout.background->outlet.empty()) {
            owner.connectOutlet(layout.background->outlet, *picture);
        }
    }
    Build build(layout, context_, classes_, owner, *window);
    // On failure the partly built window is destroyed along with the unique_ptr, and null is
    // returned.
    if (!build.makeAll(layout.views, nullptr)) {
        return nullptr;
    }
    build.connectAll();
    build.awakeAll();
    return window;
}

}  // namespace vnl::surface
