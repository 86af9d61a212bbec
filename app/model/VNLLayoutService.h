#pragma once
// The model's way to the hardware layout service: the shared instance the
// application controller made, or, before there is one (tests, tools), a
// product instance made on first use.

#include "app/model/VNL_Constant_Server.h"

namespace vnl::app {

const VNL_Constant_Server& layoutService();

}  // namespace vnl::app
