/*
 * Keeps the four stand-alone flags: ReadFlags loads them from the preferences, and Set applies the
 * application's changes so that turning a unit on leaves only its flag set.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneUnit.h"

#include <array>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

void StandaloneUnit::ReadFlags(const vnl::plist::Dict& preferences) {
    struct Flag {
        const char* key;
        const char* keyName;
        // A reference, so the loop writes straight into the member it names.
        bool& flag;
    };
    const std::array<Flag, 4> flags{{
        {vnl::common::VNL_Key_StandaloneKD, "VNL_Key_StandaloneKD", kd_},
        {vnl::common::VNL_Key_StandaloneKDW, "VNL_Key_StandaloneKDW", kdw_},
        {vnl::common::VNL_Key_StandaloneKDW2, "VNL_Key_StandaloneKDW2", kdw2_},
        {vnl::common::VNL_Key_StandaloneKy, "VNL_Key_StandaloneKy", ky_},
    }};
    const vnl::plist::Dict* model = preferences.dict(vnl::common::VNL_Key_ModelData);
    for (const Flag& entry : flags) {
        if (const auto value = preferences.int32(entry.key)) {
            entry.flag = *value != 0;
        } else if (model) {
            VNL_LOG_LIMITED(LOG_DEBUG, "  (%s) num keys = %d\n", entry.keyName,
                            static_cast<int>(model->size()));
            const auto inModel = model->int32(entry.key);
            entry.flag = inModel && *inModel != 0;
        }
    }
}

void StandaloneUnit::Set(StandaloneMode unit, bool on) {
    bool* flag = FlagFor(unit);
    if (!flag) {
        return;
    }
    if (on) {
        // Turning a unit off touches only its own flag.
        kd_ = kdw_ = kdw2_ = ky_ = false;
    }
    *flag = on;
}

bool* StandaloneUnit::FlagFor(StandaloneMode unit) {
    switch (unit) {
        case StandaloneMode::KD:
            return &kd_;
        case StandaloneMode::KDW:
            return &kdw_;
        case StandaloneMode::KDW2:
            return &kdw2_;
        case StandaloneMode::Ky:
            return &ky_;
        // The main unit has no flag, so Set ignores None.
        case StandaloneMode::None:
            break;
    }
    return nullptr;
}
