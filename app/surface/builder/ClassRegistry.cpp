/*
 * Keeps one factory per class name in a sorted map: set replaces any earlier factory under that
 * name, and find returns a pointer into the map, or null for an unknown name.
 */
#include "app/surface/builder/ClassRegistry.h"

#include "app/surface/builder/KitFactories.h"

namespace vnl::surface {

void ClassRegistry::set(std::string_view className, Factory factory) {
    factories_.insert_or_assign(std::string(className), std::move(factory));
}

const ClassRegistry::Factory* ClassRegistry::find(std::string_view className) const {
    const auto found = factories_.find(className);
    return found == factories_.end() ? nullptr : &found->second;
}

ClassRegistry ClassRegistry::withKitClasses() {
    ClassRegistry registry;
    // The map is filled from the view class table in its order, so a name repeated there keeps the
    // factory of its last entry.
    for (const ViewClass& viewClass : allViewClasses()) {
        registry.set(viewClass.name, KitFactories::factoryFor(viewClass.widget));
    }
    return registry;
}

}  // namespace vnl::surface
