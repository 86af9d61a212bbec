#pragma once
// What the messenger calls when the driver speaks: its owner, the
// application controller. Calls come on the loop that serves the
// application's port (the main thread), one at a time.

#include <cstdint>

namespace vnl::app {

class VNLModelData;

class VNLMessengerDelegate {
  public:
    virtual ~VNLMessengerDelegate() = default;

    // 'VCtl': a control touched on the unit while the application is in front
    // (data group, control index, axis, value).
    virtual void hardwareControlChangeForGroup(std::uint32_t group, std::uint32_t control,
                                               std::uint32_t axis, std::int32_t value) = 0;
    // 'CurC': the driver's edit position when it enters edit mode.
    virtual void handleCurrentControlInfoForKeyset(std::uint32_t keyset, std::uint32_t layer,
                                                   std::uint32_t group, std::uint32_t control) = 0;
    // 'CnSt': the driver's connection to the unit came up or went down.
    virtual void handleConnectionStateChange(bool connected) = 0;

    // The model whose keysets and controls the messages describe.
    virtual VNLModelData* modelData() const = 0;
};

}  // namespace vnl::app
