#pragma once
// The object an interface is loaded for (a window's controller): it receives
// the outlets, answers the actions by name ("handleVNLControl:") and acts as
// the delegate of the views whose layout says "owner". Everything is optional.

#include <QObject>
#include <cstdint>
#include <string_view>

#include "app/surface/kit/SurfaceView.h"

namespace vnl::surface {

class RadioController;

class InterfaceOwner {
  public:
    InterfaceOwner() = default;
    virtual ~InterfaceOwner() = default;
    InterfaceOwner(const InterfaceOwner&) = delete;
    InterfaceOwner& operator=(const InterfaceOwner&) = delete;

    // The handler of an action, or an empty action when there is none.
    virtual SurfaceView::Action actionNamed(std::string_view /*selector*/) { return {}; }
    virtual void connectOutlet(std::string_view /*name*/, QObject& /*object*/) {}

    // Delegate calls.
    virtual void radioControllerChangedState(RadioController& /*controller*/,
                                             std::int64_t /*value*/) {}
    virtual void handleDisplay(std::int64_t /*displayIndex*/, std::int64_t /*displayGroup*/) {}
    // The window's delegate: the window is loaded.
    virtual void windowIsAwake() {}

    // Last step of loading, after every view and the window.
    virtual void awakeFromLayout() {}
};

}  // namespace vnl::surface
