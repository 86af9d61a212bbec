// MIDI that a host application sends to an emulated surface: the product I/O
// processor's host output on its default model, whose keyset emulates the
// surface the first byte picks (none, A, B or C), whose M1 key, first
// fader and first trackball ring carry emulation actions and whose first two
// LCD lines and timecode display show the host's displays. Its bits above
// the mode pick the unit (the main unit, a stand-alone KDW or the 24-channel
// unit), whose first LCD buttons show native host content or the emulated
// LCD's strips. The second byte
// picks the packet size the rest is cut into. Whatever the bytes, the output
// stays in the caller's buffer and the handshake replies stay whole.

#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/midi/PacketList.h"
#include "platform/plist/Value.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::Index;

constexpr std::size_t kLongestPacket = 300;
constexpr std::size_t kOutputRoom = 8192;
constexpr std::uint32_t kModes = 4;
// LCD buttons of each group that show host content: native ones first.
constexpr std::uint32_t kHostButtons = 4;
constexpr std::uint32_t kNativeButtons = 2;

struct Emulated {
    std::uint32_t group;
    std::int64_t type;
    std::int32_t emulatedGroup;
};
constexpr std::array kEmulated{
    Emulated{Index(ControlGroup::MKeys), 0x106, 0},
    Emulated{Index(ControlGroup::Faders), 0x606, 1},
    Emulated{Index(ControlGroup::TrackballRings), 0x206, 1},
};

void Give(TesselIOProcessor& processor, VNL_DriverControl* control,
          const vnl::plist::Dict& action) {
    control->SetAction(processor.Parts().ActionCreator()->CreateActionFromArchive(action, control));
}

vnl::plist::Dict HostDisplay(std::int64_t type, std::int32_t source) {
    vnl::plist::Dict action;
    action.set(vnl::common::VNL_Key_ActionType, type);
    action.set(vnl::common::VNL_Key_DisplaySource, source);
    action.set(vnl::common::VNL_Key_ControlIndex, std::int32_t{0});
    action.set(vnl::common::VNL_Key_Count, std::int32_t{8});
    action.set(vnl::common::VNL_Key_Width, std::int32_t{40});
    return action;
}

vnl::plist::Dict HostButton(std::int64_t mode) {
    vnl::plist::Dict action;
    action.set(vnl::common::VNL_Key_ActionType, std::int64_t{0x10070A});
    action.set(vnl::common::VNL_Key_Mode, mode);
    return action;
}

enum class Unit : std::uint8_t { Main, KDW, Ky, Count };

void UseUnit(TesselIOProcessor& processor, Unit unit) {
    if (unit == Unit::KDW) {
        processor.HandleChangeStandaloneKDWState(true);
    } else if (unit == Unit::Ky) {
        processor.HandleChangeStandaloneKyState(true);
    }
    VNL_DriverKeyset* keyset = processor.Model()->KeysetAt(0);
    for (const auto group : {vnl::common::DisplayGroup::KDWLCDButtons,
                             vnl::common::DisplayGroup::KyLCDButtons}) {
        for (std::uint32_t index = 0; index < kHostButtons; ++index) {
            Give(processor, keyset->DisplayAt(0, vnl::common::Index(group), index),
                 HostButton(index < kNativeButtons ? 1 : 2));
        }
    }
}

void ShowHostDisplays(TesselIOProcessor& processor) {
    VNL_DriverKeyset* keyset = processor.Model()->KeysetAt(0);
    const auto lcd = vnl::common::Index(vnl::common::DisplayGroup::MainLCD);
    const auto timecode = vnl::common::Index(vnl::common::DisplayGroup::Timecode);
    Give(processor, keyset->DisplayAt(0, lcd, 0), HostDisplay(0x100003, 0));
    Give(processor, keyset->DisplayAt(0, lcd, 1), HostDisplay(0x100003, 1));
    Give(processor, keyset->DisplayAt(0, timecode, 0), HostDisplay(0x100203, 0));
}

void Emulate(TesselIOProcessor& processor, std::uint32_t mode) {
    VNL_DriverModelData* model = processor.Model();
    model->KeysetAt(0)->SetEmulationMode(mode);
    for (const Emulated& e : kEmulated) {
        VNL_DriverControl* control = model->ControlAt(0, 0, e.group, 0);
        vnl::plist::Dict action;
        action.set(vnl::common::VNL_Key_ActionType, e.type);
        action.set(vnl::common::VNL_Key_EmulatedGroupIndex, e.emulatedGroup);
        action.set(vnl::common::VNL_Key_EmulatedControlIndex, std::int32_t{0});
        Give(processor, control, action);
    }
    ShowHostDisplays(processor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DriverContext context;
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint8_t setup = input.byte();
    const std::uint32_t mode = setup % kModes;
    const auto unit = static_cast<Unit>(setup / kModes % static_cast<std::uint8_t>(Unit::Count));
    const std::size_t packetLength = input.byte() % kLongestPacket + 1;
    vnl::midi::PacketList packets;
    while (input.remaining() > 0) {
        packets.add(0, input.take(packetLength));
    }
    TesselIOProcessor processor(context, nullptr);
    Emulate(processor, mode);
    UseUnit(processor, unit);
    std::array<std::uint8_t, kOutputRoom> out{};
    vnl::fuzz::require(processor.PreprocessOutput(packets, out.data(), kOutputRoom) <= kOutputRoom);
    return 0;
}
