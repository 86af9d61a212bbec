#pragma once
// What a message to the driver's port must leave true, whatever its payload:
// the answer keeps to the message table (only requests are answered, with a
// reply of exactly their record's size); the model still holds a keyset and
// names a selected keyset and layer that exist; only 'VAdK' adds a keyset and
// only 'VDlK' removes one, one at a time; and a payload too short for its
// code changes nothing and gets no answer.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/ports/Status.h"
#include "tests/fuzz/FuzzInput.h"

namespace vnl::fuzz {

// The part of the driver's state every message must keep whole.
struct ModelShape {
    std::uint32_t keysets = 0;
    std::uint32_t selectedKeyset = 0;
    std::uint32_t selectedLayer = 0;
    bool operator==(const ModelShape&) const = default;
};

inline ModelShape shapeOf(const DriverContext& context) {
    const VNL_DriverModelData* model = context.ModelData();
    require(model != nullptr);
    return {model->NumKeysets(), model->SelectedKeysetIndex(), model->SelectedLayerIndex()};
}

// The table's entry for a message the driver receives, from either sender.
inline const vnl::common::MessageInfo* incomingMessage(std::uint32_t code) {
    using vnl::common::Program;
    const auto* info = vnl::common::FindMessage(code, Program::Application);
    if (info == nullptr || info->to != Program::Driver)
        info = vnl::common::FindMessage(code, Program::Agent);
    return info != nullptr && info->to == Program::Driver ? info : nullptr;
}

inline void checkDriverMessage(std::uint32_t code, std::size_t payloadSize,
                               const ModelShape& before, const ModelShape& after,
                               const std::optional<vnl::ports::Bytes>& reply) {
    namespace message = vnl::common::message;
    const auto* info = incomingMessage(code);
    if (info == nullptr || !info->IsRequest())
        require(!reply);
    else
        require(!reply || reply->size() == info->replySize);

    require(after.keysets >= 1);
    require(after.selectedKeyset < after.keysets);
    require(after.selectedLayer < VNL_DriverKeyset::kLayerCount);
    if (code == message::kAddKeyset)
        require(after.keysets == before.keysets || after.keysets == before.keysets + 1);
    else if (code == message::kDeleteKeyset)
        require(after.keysets == before.keysets || after.keysets + 1 == before.keysets);
    else
        require(after.keysets == before.keysets);

    if (info != nullptr && payloadSize < info->minSize)
        require(after == before && !reply);
}

}  // namespace vnl::fuzz
