#pragma once
// Picture names as the surface's code asks for them: with or without ".png",
// the dark finish as "_Slt" (widgets) or "_Slate" (unit bodies). A name splits
// into its base and finish, so "tsl_btn_on_Slt.png" is tsl_btn_on, dark.

#include <string>
#include <string_view>

#include "app/surface/kit/HardwareFinish.h"

namespace vnl::surface {

struct ImageName {
    std::string base;
    HardwareFinish finish = HardwareFinish::Silver;

    static ImageName parse(std::string_view name);

    // The widget spelling of a finish ("name" or "name_Slt"), and the body
    // spelling ("name" or "name_Slate").
    static std::string widgetName(std::string_view base, HardwareFinish finish);
    static std::string bodyName(std::string_view base, HardwareFinish finish);
};

}  // namespace vnl::surface
