/*
 * Declares the shuttle ring control; both constructors forward unchanged to VNLControl, and its
 * one override maps the ring's action modes to type codes.
 */
#pragma once
// The shuttle ring.

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNLShuttleControl final : public VNLControl {
  public:
    VNLShuttleControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    VNLShuttleControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLControl(archive, place) {}

    std::int64_t actionModeToActionType(std::int64_t mode) const override;
};

}  // namespace vnl::app
