/*
 * Resolves an interface name against the registered form builders first and the layout library
 * second, so a form registered under a layout's name hides that layout. A form gets its owner's
 * awakeFromLayout call here. A layout is read and handed to a LayoutBuilder made from the same
 * context and class registry.
 */
#include "app/surface/builder/InterfaceLoader.h"

#include "app/surface/builder/LayoutBuilder.h"
#include "platform/log/Log.h"

namespace vnl::surface {

InterfaceLoader::InterfaceLoader(const SurfaceContext& context, const LayoutLibrary& layouts,
                                 const ClassRegistry& classes)
    : context_(context), layouts_(layouts), classes_(classes) {}

void InterfaceLoader::registerForm(std::string name, FormBuilder builder) {
    // Registering a second form under the same name replaces the first.
    forms_.insert_or_assign(std::move(name), std::move(builder));
}

bool InterfaceLoader::knows(std::string_view name) const {
    return forms_.contains(name) || layouts_.contains(name);
}

std::unique_ptr<QWidget> InterfaceLoader::load(std::string_view name, InterfaceOwner& owner) const {
    if (const auto form = forms_.find(name); form != forms_.end()) {
        std::unique_ptr<QWidget> window = form->second(owner);
        if (window) {
            // A null window from the form builder skips the owner's set-up call.
            owner.awakeFromLayout();
        }
        return window;
    }
    if (!layouts_.contains(name)) {
        log::error("no interface named \"%.*s\"", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    // A read can fail even when contains succeeded; its error text is logged as given.
    const auto layout = layouts_.read(name);
    if (!layout.ok()) {
        log::error("%s", layout.error.c_str());
        return nullptr;
    }
    return LayoutBuilder(context_, classes_).build(*layout.layout, owner);
}

}  // namespace vnl::surface
