#pragma once
// The action factory: actions from an archive dictionary by their type code,
// and the default action for a type code and mode.

#include <cstdint>
#include <memory>

#include "app/model/VNLAction.h"
#include "app/model/VNLArchiveReader.h"

namespace vnl::app {

class VNLControl;

class VNLStandardActionTypes {
  public:
    VNLStandardActionTypes() = delete;

    // The class of the code under "VNLActnType", read from the dictionary; a
    // missing, mistyped or unknown code (the placeholders 7 and 9 among them)
    // gives no action.
    static std::unique_ptr<VNLAction> createActionFromArchive(const VNLArchiveReader& archive,
                                                              VNLControl* control);

    // Whether the code names an action class this application reads.
    static bool hasClassForType(std::int64_t type);

    // The default action of a type code: MIDI and special codes in the given
    // mode, emulation codes from the control's layer (whatever the mode),
    // the plain display codes fresh; every other code gives no action.
    static std::unique_ptr<VNLAction> createActionWithType(std::int64_t type, std::int64_t mode,
                                                           VNLControl* control);
};

}  // namespace vnl::app
