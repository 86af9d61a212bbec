#pragma once
// What building surface widgets needs: the pictures, the hardware layout
// service (addresses, display numbering, trackball groups), the information
// dictionary (picture-button descriptions) and, for accessibility, the name of
// the control at a data address.

#include <functional>
#include <string>

#include "app/model/VNL_Constant_Server.h"
#include "platform/plist/Value.h"

namespace vnl::surface {

class ImageCatalog;

struct SurfaceContext {
    using ControlNames = std::function<std::string(app::DataAddress)>;

    const ImageCatalog& images;
    const app::VNL_Constant_Server& layout;
    const plist::Dict& info;
    ControlNames controlName;
};

}  // namespace vnl::surface
