#pragma once
// Checks a window layout against the hardware layout service and the pictures
// the application can show, without building a widget. Every problem names the
// file and the view: an unknown class, a view outside its window, a matrix
// whose frame does not divide into whole cells, an on-screen address without
// a data address, a data address claimed by two views, a picture name that does
// not resolve (for views that follow the finish, on both finishes), a picture
// button without a description, a repeated outlet name.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/VNL_Constant_Server.h"
#include "app/surface/layout/WindowLayout.h"
#include "platform/plist/Value.h"

namespace vnl::surface {

class LayoutValidator {
  public:
    using ImageResolver = std::function<bool(std::string_view name)>;

    LayoutValidator(const app::VNL_Constant_Server& server, const plist::Dict& info,
                    ImageResolver imageExists);

    // All problems found; empty when the layout is sound.
    std::vector<std::string> validate(const WindowLayout& layout) const;

  private:
    const app::VNL_Constant_Server& server_;
    const plist::Dict& info_;
    ImageResolver imageExists_;
};

}  // namespace vnl::surface
