/*
 * Returns the shared layout server when there is one, or else a function-local
 * Tessel_Constant_Server built on the first such call.
 */
#include "app/model/VNLLayoutService.h"

#include "app/model/Tessel_Constant_Server.h"

namespace vnl::app {

const VNL_Constant_Server& layoutService() {
    if (const VNL_Constant_Server* shared = VNL_Constant_Server::defaultConstantServer()) {
        return *shared;
    }
    static const Tessel_Constant_Server fallback;
    return fallback;
}

}  // namespace vnl::app
