// The decoder the product I/O processor picks for each stand-alone mode, the
// 24-channel unit's bank offsets, and the per-model message helpers of the
// trackball section and the attached KDW.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KTRFerrule_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ApplicationMessageHandler.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryDomain.h"

namespace io_processor_decoders_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Every SysEx template below has this manufacturer byte right after 0xF0.
constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
// The group a KD message decodes to when it maps to no control group, as in the 0xB3 0x07 0x40
// row.
constexpr std::uint32_t kNone = vnl::common::Index(vnl::common::ControlGroup::None);

// A flat, comparable copy of an optional ControlEvent, so that table rows can be checked with
// EXPECT_EQ and printed when they fail.
struct Decoded {
    bool ok = false;
    std::uint32_t group = 0;
    std::uint32_t control = 0;
    std::int32_t value = 0;
    std::uint32_t axis = 0;
    // A decoder that refuses a message may have written some results: only
    // the refusal counts then.
    bool operator==(const Decoded& other) const {
        if (!ok || !other.ok) {
            return ok == other.ok;
        }
        return group == other.group && control == other.control && value == other.value &&
               axis == other.axis;
    }
};

// Lets gtest print a failing row as named fields instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Decoded& d) {
    return out << "{ok " << d.ok << ", group " << d.group << ", control " << d.control << ", value "
               << d.value << ", axis " << d.axis << "}";
}

// An empty optional becomes the default Decoded (ok false), which is what the {false} rows expect;
// the axis enum is stored through AxisNumber.
Decoded From(const std::optional<ControlEvent>& event) {
    if (!event) {
        return {};
    }
    return {true, vnl::common::Index(event->group), event->control, event->value,
            AxisNumber(event->axis)};
}

// The byte count is narrowed to 32 bits for ParseMessage; every message in these tables is three
// bytes.
Decoded Parse(TesselIOProcessor& processor, const Bytes& bytes) {
    return From(processor.ParseMessage(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

// A plain cast with no range check, so tests can write groups as the numbers that appear in the
// expected rows.
vnl::common::ControlGroup Group(std::uint32_t group) {
    return static_cast<vnl::common::ControlGroup>(group);
}

// Builds the event that HandleSpecialButtonFunction receives; the tests pass value 1 for a press
// and 0 for a release.
ControlEvent Press(std::uint32_t group, std::uint32_t control, std::int32_t value) {
    return ControlEvent{Group(group), control, value};
}

// Main means that none of the four stand-alone flags is set.
enum class Mode { Main, KD, KDW, KDW2, Ky };

// Main clears all four flags, while each other mode only sets its own, so what the other flags
// hold afterwards depends on the handlers themselves.
void Enter(TesselIOProcessor& processor, Mode mode) {
    switch (mode) {
        case Mode::Main:
            processor.HandleChangeStandaloneKDState(false);
            processor.HandleChangeStandaloneKDWState(false);
            processor.HandleChangeStandaloneKDW2State(false);
            processor.HandleChangeStandaloneKyState(false);
            break;
        case Mode::KD:
            processor.HandleChangeStandaloneKDState(true);
            break;
        case Mode::KDW:
            processor.HandleChangeStandaloneKDWState(true);
            break;
        case Mode::KDW2:
            processor.HandleChangeStandaloneKDW2State(true);
            break;
        case Mode::Ky:
            processor.HandleChangeStandaloneKyState(true);
            break;
    }
}

struct ModeCase {
    Mode mode;
    Bytes bytes;
    Decoded expected;
};

// A single processor serves every row and only Enter changes its mode between rows, so each row is
// decoded under whatever the handlers leave set after the rows before it; the table keeps each
// mode's rows together for that reason.
TEST(TesselIOProcessorDecoders, EachModeDecodesWithItsOwnUnitsDecoder) {
    DriverContext context;
    TesselIOProcessor processor(context, nullptr);
    // In the KD rows the status byte's low nibble becomes the control (0xB3 gives 3, 0xB1 gives
    // 1), and in the Ky rows a second byte of 0x00 gives value 1 while 0x01 gives 0.
    const std::vector<ModeCase> cases = {
        // Main unit: channel 16, then the trackball section on B6 (with the axis).
        {Mode::Main, {0xBF, 0x12, 0x3D}, {true, 14, 4, 1, 0}},
        {Mode::Main, {0xBF, 0x65, 0x7F}, {true, 1, 5, -1, 0}},
        {Mode::Main, {0xB6, 0x00, 0x09}, {true, 9, 0, 1, 0}},
        {Mode::Main, {0xB6, 0x11, 0x7E}, {true, 11, 0, -2, 1}},
        {Mode::Main, {0xB3, 0x46, 0x7F}, {false}},
        {Mode::Main, {0x80, 0x00, 0x05}, {false}},
        // KD: strip switches on each channel; the main unit's messages mean nothing.
        {Mode::KD, {0xB3, 0x46, 0x7F}, {true, 16, 3, 1, 0}},
        {Mode::KD, {0xB3, 0x07, 0x40}, {true, kNone, 3, 1, 0}},
        {Mode::KD, {0xB3, 0x27, 0x40}, {true, 21, 3, 129, 0}},
        // Controller 49 is a KD's select switch, and a KDW's LCD button.
        {Mode::KD, {0xB2, 0x49, 0x7F}, {true, 19, 2, 1, 0}},
        {Mode::KD, {0xBF, 0x12, 0x3D}, {false}},
        // KDW: the KD's messages plus its LCD buttons.
        {Mode::KDW, {0xB2, 0x49, 0x7F}, {true, 23, 2, 1, 0}},
        {Mode::KDW, {0xB1, 0x47, 0x00}, {true, 17, 1, 0, 0}},
        {Mode::KDW, {0xB1, 0x4C, 0x01}, {false}},
        // KDW2: the KDW's messages plus its encoders and their switches.
        {Mode::KDW2, {0xB1, 0x4C, 0x7F}, {true, 29, 1, -1, 0}},
        {Mode::KDW2, {0xB1, 0x4B, 0x7F}, {true, 30, 1, 1, 0}},
        {Mode::KDW2, {0xB2, 0x49, 0x00}, {true, 23, 2, 0, 0}},
        // TesselKy (bank 0): note offs on channel 1.
        {Mode::Ky, {0x80, 0x00, 0x29}, {true, 25, 1, 1, 0}},
        {Mode::Ky, {0x80, 0x01, 0x05}, {true, 24, 5, 0, 0}},
        {Mode::Ky, {0x80, 0x00, 0x20}, {false}},
        {Mode::Ky, {0xB3, 0x46, 0x7F}, {false}},
    };
    // The trace prints the row's bytes, because rows have no names.
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        Enter(processor, c.mode);
        EXPECT_EQ(Parse(processor, c.bytes), c.expected);
    }
}

TEST(TesselIOProcessorDecoders, TheFirstFlagInTheOrderKDKDWKDW2KyWins) {
    // An in-memory preferences domain: the top-level KDW flag is set, and the KD flag sits inside
    // the stored model dictionary.
    auto preferences = std::make_unique<vnl::prefs::MemoryDomain>("com.varnel.TesselQV");
    preferences->setValue(vnl::common::VNL_Key_StandaloneKDW, std::int32_t{1});
    vnl::plist::Dict model;
    model.set(vnl::common::VNL_Key_StandaloneKD, std::int32_t{1});
    preferences->setValue(vnl::common::VNL_Key_ModelData, model);

    // Collects the log lines written while the processor reads its preferences in the constructor.
    vnl::log::Capture log;
    DriverContext context;
    TesselIOProcessor processor(context, preferences.get());
    // The top-level KDW and the KD inside the stored model are both read...
    EXPECT_TRUE(processor.Unit().StandaloneKD());
    EXPECT_TRUE(processor.Unit().StandaloneKDW());
    EXPECT_FALSE(processor.Unit().StandaloneKDW2());
    // Only the model dictionary's key is logged with a key count; the top-level flag is read
    // without that line.
    EXPECT_TRUE(log.contains("  (VNL_Key_StandaloneKD) num keys = 1"));
    EXPECT_FALSE(log.contains("(VNL_Key_StandaloneKDW) num keys"));
    // ... and KD decides: controller 49 is its select switch, not a KDW's LCD button.
    EXPECT_EQ(processor.Unit().Mode(), StandaloneMode::KD);
    EXPECT_EQ(Parse(processor, {0xB2, 0x49, 0x7F}), (Decoded{true, 19, 2, 1, 0}));
}

// A string value for KD and a zero for Ky each count as unset, so the unit stays in no stand-alone
// mode.
TEST(TesselIOProcessorDecoders, MissingOrNonNumericFlagsLeaveTheMainUnit) {
    auto preferences = std::make_unique<vnl::prefs::MemoryDomain>("com.varnel.TesselQV");
    preferences->setValue(vnl::common::VNL_Key_StandaloneKD, "yes");
    preferences->setValue(vnl::common::VNL_Key_StandaloneKy, std::int32_t{0});
    DriverContext context;
    TesselIOProcessor processor(context, preferences.get());
    EXPECT_EQ(processor.Unit().Mode(), StandaloneMode::None);
}

// At bank 0 the note-off 0x80 0x01 0x05 decoded to control 5 of group 24; with bank 2 selected,
// the same button reads as control 53, that is 48 further on.
TEST(TesselIOProcessorDecoders, TheTesselKyBanksOfTheSelectedKeysetOffsetItsButtons) {
    DriverContext context;
    TesselIOProcessor processor(context, nullptr);
    processor.HandleChangeStandaloneKyState(true);
    // The bank setters exist only on the product model; the ASSERT stops the test before a null
    // pointer is used.
    auto* model = dynamic_cast<Tessel_DriverModelData*>(processor.Model());
    ASSERT_NE(model, nullptr);

    ASSERT_TRUE(model->SetTesselKyBank(2));
    EXPECT_EQ(Parse(processor, {0x80, 0x00, 0x05}), (Decoded{true, 24, 53, 1, 0}));

    ASSERT_TRUE(model->SetTesselKyParamBank(1));
    ASSERT_TRUE(model->SetTesselKyActionBank(3));
    // With parameter bank 1 and action bank 3 selected, these two buttons land in groups 28 and 27
    // with offset controls.
    EXPECT_EQ(Parse(processor, {0x80, 0x00, 0x40}), (Decoded{true, 28, 33, 1, 0}));
    EXPECT_EQ(Parse(processor, {0x80, 0x00, 0x3B}), (Decoded{true, 27, 6, 1, 0}));
    // Bank and F buttons are the same in every bank.
    EXPECT_EQ(Parse(processor, {0x80, 0x00, 0x2B}), (Decoded{true, 25, 3, 1, 0}));
    EXPECT_EQ(Parse(processor, {0x80, 0x00, 0x33}), (Decoded{true, 26, 1, 1, 0}));
}

// The handler is built on the same context as the processor, and its bank messages show up in the
// processor's model.
TEST(TesselIOProcessorDecoders, BankButtonsAndBankMessagesSelectTheBanks) {
    DriverContext context;
    TesselIOProcessor processor(context, nullptr);
    ApplicationMessageHandler applicationMessages(context);
    auto* model = dynamic_cast<Tessel_DriverModelData*>(processor.Model());
    ASSERT_NE(model, nullptr);

    // Press and release of bank button 3 both select bank 3.
    processor.HandleSpecialButtonFunction(Press(25, 3, 1));
    EXPECT_EQ(model->TesselKyBank(), 3u);
    processor.HandleSpecialButtonFunction(Press(25, 3, 0));
    EXPECT_EQ(model->TesselKyBank(), 3u);
    // F buttons pick the parameter bank, parameter buttons the action bank.
    processor.HandleSpecialButtonFunction(Press(26, 13, 1));
    EXPECT_EQ(model->TesselKyParamBank(), 5u);
    processor.HandleSpecialButtonFunction(Press(27, 7, 1));
    EXPECT_EQ(model->TesselKyActionBank(), 2u);
    // Other groups leave the banks alone.
    processor.HandleSpecialButtonFunction(Press(24, 9, 1));
    EXPECT_EQ(model->TesselKyBank(), 3u);

    applicationMessages.HandleTesselKyMessage(0x4B79426B, 7);   // 'KyBk'
    applicationMessages.HandleTesselKyMessage(0x4B795042, 10);  // 'KyPB': 10 mod 8
    applicationMessages.HandleTesselKyMessage(0x4B794142, 4);   // 'KyAB'
    // A code that is none of the three bank messages; the expectations below show that it changed
    // no bank.
    applicationMessages.HandleTesselKyMessage(0x4B795858, 1);
    EXPECT_EQ(model->TesselKyBank(), 7u);
    EXPECT_EQ(model->TesselKyParamBank(), 2u);
    EXPECT_EQ(model->TesselKyActionBank(), 4u);
}

// --- Per-model helpers -----------------------------------------------------

TEST(FerruleTemplates, MasterAndSlaveFormsDiffer) {
    // The master form has 0x28 after the manufacturer byte, and the slave form has 0x25 0x55
    // followed by the same payload, so it is one byte longer.
    const Bytes masterBrightness{0xF0, MFR, 0x28, 0x04, 0x00, 0x00, 0xF7};
    const Bytes slaveBrightness{0xF0, MFR, 0x25, 0x55, 0x04, 0x00, 0x00, 0xF7};
    const Bytes masterA{0xF0, MFR, 0x28, 0x03, 0x0A, 0x00, 0xF7};
    const Bytes slaveA{0xF0, MFR, 0x25, 0x55, 0x03, 0x0A, 0x00, 0xF7};
    const Bytes masterB{0xF0, MFR, 0x28, 0x03, 0x0B, 0x00, 0xF7};
    const Bytes slaveB{0xF0, MFR, 0x25, 0x55, 0x03, 0x0B, 0x00, 0xF7};
    auto bytes = [](std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); };

    // Status 1 selects the master form, while statuses 0 and 2 select the slave form.
    EXPECT_EQ(bytes(FerruleTrackballBrightnessMessageForStatus(1)), masterBrightness);
    EXPECT_EQ(bytes(FerruleTrackballBrightnessMessageForStatus(2)), slaveBrightness);
    EXPECT_EQ(bytes(FerruleTrackballA1ColorMessageForStatus(1)), masterA);
    EXPECT_EQ(bytes(FerruleTrackballA1ColorMessageForStatus(0)), slaveA);
    EXPECT_EQ(bytes(FerruleTrackballB1ColorMessageForStatus(1)), masterB);
    EXPECT_EQ(bytes(FerruleTrackballB1ColorMessageForStatus(2)), slaveB);

    // The layout names the command, lamp and state bytes of those templates.
    for (const std::uint32_t status : {1u, 2u}) {
        // The positions move by one between the two forms because of the slave form's extra byte,
        // so the check runs for both statuses.
        const FerruleLEDMessageComponents layout = FerruleLEDMessageComponentsForStatus(status);
        const Bytes colour = bytes(FerruleTrackballA1ColorMessageForStatus(status));
        // The length is checked before the positions are used as indexes into the template.
        ASSERT_EQ(layout.length, colour.size());
        EXPECT_EQ(colour[layout.commandPosition], 0x03);
        EXPECT_EQ(colour[layout.lampPosition], 0x0A);
        EXPECT_EQ(colour[layout.statePosition], 0x00);
    }
}

// ok is the builder's return value, and bytes is what it leaves in the first `length` bytes of the
// buffer.
struct AttachedCase {
    std::uint32_t group;
    std::uint32_t control;
    std::int32_t value;
    bool ok;
    Bytes bytes;
};

TEST(AttachedKDWMessages, RoundTripThroughTheAttachedDecoder) {
    // The third byte is the group's base plus the strip: groups 16, 17, 18 and 23 start at 0, 8,
    // 16 and 24 (so 23,2 gives 0x1A), and value 1 writes 0x00 where value 0 writes 0x01.
    const std::vector<AttachedCase> cases = {
        {16, 3, 1, true, {0xBF, 0x00, 0x03}},
        {17, 3, 0, true, {0xBF, 0x01, 0x0B}},
        {18, 7, 1, true, {0xBF, 0x00, 0x17}},
        {23, 2, 1, true, {0xBF, 0x00, 0x1A}},
        // The next block of eight strips is 32 numbers on.
        {16, 9, 1, true, {0xBF, 0x00, 0x21}},
        {21, 5, 200, true, {0xBF, 0x25, 0x48}},
        // Touch is written but not reported as something to send.
        {20, 4, 1, false, {0xBF, 0x10, 0x04}},
        {20, 4, 0, false, {0xBF, 0x11, 0x04}},
        // No attached form, or a number that would not fit a data byte.
        {19, 0, 1, false, {}},
        {16, 40, 1, false, {}},
        {16, 0x40000000, 1, false, {}},
        {21, 0x60, 1, false, {}},
    };
    for (const AttachedCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "group " << c.group << " control " << c.control);
        // length goes in as the buffer's capacity and comes back as the number of bytes written,
        // which is zero on the empty-byte rows.
        std::array<std::uint8_t, 8> buffer{};
        std::uint32_t length = buffer.size();
        EXPECT_EQ(ControlAndGroupToAttachedKDWMessage(Group(c.group), c.control, c.value,
                                                      buffer.data(), length),
                  c.ok);
        // Only the written prefix is compared, so bytes beyond it in the 8-byte buffer do not
        // matter.
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), c.bytes);
    }

    // What the builder writes for strips 0 to 7, the attached decoder reads back.
    for (const std::uint32_t group : {16u, 17u, 18u, 23u}) {
        // Only strips 0 to 7 are checked, the first block, within one data byte of the group's
        // base.
        for (std::uint32_t control = 0; control < 8; ++control) {
            std::array<std::uint8_t, 3> buffer{};
            std::uint32_t length = buffer.size();
            ASSERT_TRUE(ControlAndGroupToAttachedKDWMessage(Group(group), control, 1, buffer.data(),
                                                            length));
            // The built message goes straight to the attached decoder, and must come back as the
            // same group, strip and value.
            const Decoded read = From(KDWSAMessageToControlAndValue(buffer.data(), length, false));
            ASSERT_TRUE(read.ok);
            EXPECT_EQ(read.group, group);
            EXPECT_EQ(read.control, control);
            EXPECT_EQ(read.value, 1);
        }
    }
}

// Two bytes is less than the three a message needs: the call fails, reports length 0 and leaves
// the 0x55 bytes in place.
TEST(AttachedKDWMessages, ASmallBufferIsNotWritten) {
    std::array<std::uint8_t, 3> buffer{0x55, 0x55, 0x55};
    std::uint32_t length = 2;
    EXPECT_FALSE(ControlAndGroupToAttachedKDWMessage(Group(16), 0, 1, buffer.data(), length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(buffer[0], 0x55);
}

}  // namespace
}  // namespace io_processor_decoders_test
