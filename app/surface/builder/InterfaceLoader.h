#pragma once
// Loads an interface by the name its controller asks for: a window layout
// ("TesselQV", "ExpanderNib", ...) built into a picture window, or a form
// window built in code by a function registered under its name ("Summary",
// "AboutBox", ...). Either way the owner gets its outlets and its set-up call.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/surface/builder/ClassRegistry.h"
#include "app/surface/builder/InterfaceOwner.h"
#include "app/surface/builder/LayoutLibrary.h"
#include "app/surface/builder/SurfaceContext.h"

namespace vnl::surface {

class InterfaceLoader {
  public:
    using FormBuilder = std::function<std::unique_ptr<QWidget>(InterfaceOwner& owner)>;

    InterfaceLoader(const SurfaceContext& context, const LayoutLibrary& layouts,
                    const ClassRegistry& classes);

    void registerForm(std::string name, FormBuilder builder);
    bool knows(std::string_view name) const;

    // Null, with the reason logged, when there is no such interface or its
    // layout does not read or build.
    std::unique_ptr<QWidget> load(std::string_view name, InterfaceOwner& owner) const;

  private:
    const SurfaceContext& context_;
    const LayoutLibrary& layouts_;
    const ClassRegistry& classes_;
    std::map<std::string, FormBuilder, std::less<>> forms_;
};

}  // namespace vnl::surface
