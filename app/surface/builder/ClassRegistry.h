#pragma once
// Makes the widget of each view class a layout names. The kit registers a
// factory for every class of the view class table; the application replaces
// the factories of classes that need more than the kit gives them.

#include <QObject>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/surface/builder/SurfaceContext.h"
#include "app/surface/kit/SurfaceView.h"
#include "app/surface/layout/ViewClass.h"
#include "app/surface/layout/WindowLayout.h"

namespace vnl::surface {

// A made view: the object (for outlets), its kit side (for actions, set-up and
// finish; none for plain Qt widgets) and its widget (none for controllers).
struct BuiltView {
    QObject* object = nullptr;
    SurfaceView* view = nullptr;
    QWidget* widget = nullptr;
};

class ClassRegistry {
  public:
    // Makes and sets up one view (frame, tag, pictures, titles, selection) as
    // a child of `parent`, which owns it.
    using Factory = std::function<BuiltView(const ViewSpec& spec, const ViewClass& viewClass,
                                            const SurfaceContext& context, QWidget& parent)>;

    void set(std::string_view className, Factory factory);
    const Factory* find(std::string_view className) const;

    // A registry with the kit's factory for every class of the table.
    static ClassRegistry withKitClasses();

  private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace vnl::surface
