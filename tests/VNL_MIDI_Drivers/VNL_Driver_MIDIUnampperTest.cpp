// The keyset's unmapper and the responders' pattern match, on the product
// I/O processor's default model: responders in registration order, room
// running out, layer gating, the placeholders, and leaving the lists.

#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIUnampper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kButtons = 24;

// Answers its pattern with a fixed reply whose last byte is the captured value.
class TestResponder : public VNL_Driver_MIDIResponder {
  public:
    TestResponder(VNL_DriverControl* control, Bytes statuses, Bytes pattern, Bytes reply)
        : VNL_Driver_MIDIResponder(control),
          statuses_(std::move(statuses)),
          pattern_(std::move(pattern)),
          reply_(std::move(reply)) {}

    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override {
        return Copy(statuses_, buffer);
    }
    std::uint32_t UnmappedMessageLength() override {
        return static_cast<std::uint32_t>(reply_.size() + 1);
    }
    std::uint32_t UnmappedMessage(std::int32_t value, std::span<std::uint8_t> buffer) override {
        Bytes answer = reply_;
        answer.push_back(static_cast<std::uint8_t>(value));
        return Copy(answer, buffer);
    }
    std::uint32_t MappedMessage(std::span<std::uint8_t> buffer) override {
        return Copy(pattern_, buffer);
    }
    void SetStatuses(Bytes statuses) { statuses_ = std::move(statuses); }
    bool standalone = false;

  protected:
    bool UnitIsStandalone() const override { return standalone; }

  private:
    static std::uint32_t Copy(const Bytes& from, std::span<std::uint8_t> to) {
        const std::size_t n = std::min(from.size(), to.size());
        std::copy_n(from.begin(), n, to.begin());
        return static_cast<std::uint32_t>(n);
    }
    Bytes statuses_, pattern_, reply_;
};

class UnmapperTest : public ::testing::Test {
  protected:
    VNL_DriverKeyset& Keyset() { return *processor.Model()->SelectedKeyset(); }
    VNL_Driver_MIDIUnampper& Unmapper() { return Keyset().Unmapper(); }
    VNL_DriverControl* Button(std::uint32_t index, std::uint32_t layer = 0) {
        return processor.Model()->ControlAt(0, layer, kButtons, index);
    }
    Bytes Unmap(const Bytes& message, std::size_t room = 64) {
        Bytes out(room);
        out.resize(Unmapper().UnmapMessage(message, out));
        return out;
    }

    DriverContext context;
    TesselIOProcessor processor{context, nullptr};
};

TEST_F(UnmapperTest, EveryResponderOfTheStatusAnswersInRegistrationOrderWhileThereIsRoom) {
    TestResponder first(Button(0), {0x90}, {0x90, 0x3C, 0xFA}, {0xB0, 0x01});
    TestResponder second(Button(1), {0x90, 0x91}, {0x90, 0x3C, 0xFB}, {0xB0, 0x02});
    first.SetRespondsToMIDI(true);
    second.SetRespondsToMIDI(true);
    second.SetRespondsToMIDI(true);  // still listed once
    EXPECT_EQ(Unmapper().ResponderCount(0x90), 2u);
    EXPECT_EQ(Unmapper().ResponderCount(0x91), 1u);

    EXPECT_EQ(Unmap({0x90, 0x3C, 0x7F}), (Bytes{0xB0, 0x01, 0x7F, 0xB0, 0x02, 0x7F}));
    EXPECT_EQ(Button(0)->Value(), 0x7F);
    // Room for the first answer only: the walk stops at the second.
    EXPECT_EQ(Unmap({0x90, 0x3C, 0x10}, 4), (Bytes{0xB0, 0x01, 0x10}));
    // A data byte first, a status nobody listens to, the wrong note.
    EXPECT_TRUE(Unmap({0x3C, 0x7F}).empty());
    EXPECT_TRUE(Unmap({0xA0, 0x3C, 0x00}).empty());
    EXPECT_TRUE(Unmap({0x90, 0x3D, 0x7F}).empty());
}

// MIDI servers hand on a note-on of velocity 0 as a note-off (PipeWire's JACK
// layer always does): the note-on's responders hear it as velocity 0, after
// the note-off's own, and a responder filed under both hears it once.
TEST_F(UnmapperTest, ANoteOffIsTheNoteOnOfVelocityZero) {
    TestResponder onNote(Button(0), {0x90}, {0x90, 0x3C, 0xFA}, {0xB0});
    TestResponder offNote(Button(1), {0x80}, {0x80, 0x3C, 0xFA}, {0xB1});
    // Takes any status byte of note 3C, then the velocity.
    TestResponder both(Button(2), {0x80, 0x90}, {0xF1, 0x3C, 0xFA}, {0xB2});
    for (TestResponder* responder : {&onNote, &offNote, &both}) {
        responder->SetRespondsToMIDI(true);
    }
    struct Case {
        const char* what;
        Bytes message;
        Bytes answer;
    };
    const std::vector<Case> cases = {
        {"note-off", {0x80, 0x3C, 0x40}, {0xB1, 0x40, 0xB2, 0x40, 0xB0, 0x00}},
        {"note-on of velocity 0", {0x90, 0x3C, 0x00}, {0xB0, 0x00, 0xB2, 0x00}},
        {"note-off of another channel", {0x81, 0x3C, 0x40}, {}},
        {"a note-off cut short", {0x80, 0x3C}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unmap(c.message), c.answer) << c.what;
    }
}

TEST_F(UnmapperTest, OnlyAWholeMessageOfTheSelectedLayerMatches) {
    TestResponder onLayer2(Button(2, 1), {0x90}, {0x90, 0x3C, 0xFA}, {0xB0});
    onLayer2.SetRespondsToMIDI(true);
    EXPECT_TRUE(Unmap({0x90, 0x3C, 0x7F}).empty());
    ASSERT_TRUE(Keyset().SetSelectedLayerIndex(1));
    EXPECT_EQ(Unmap({0x90, 0x3C, 0x7F}), (Bytes{0xB0, 0x7F}));
    // Shorter or longer than the pattern: no answer.
    EXPECT_TRUE(Unmap({0x90, 0x3C}).empty());
    EXPECT_TRUE(Unmap({0x90, 0x3C, 0x7F, 0x00}).empty());
}

TEST_F(UnmapperTest, TheOnOffPlaceholderDependsOnTheUnitInUse) {
    struct Case {
        const char* what;
        Bytes pattern;
        Bytes message;
        bool standalone;
        std::optional<std::uint8_t> value;
    };
    const std::vector<Case> cases = {
        {"stand-alone, odd is on", {0x90, 0x3C, 0xF4}, {0x90, 0x3C, 0x7F}, true, 127},
        {"stand-alone, even is off", {0x90, 0x3C, 0xF4}, {0x90, 0x3C, 0x40}, true, 0},
        {"attached, third byte", {0x90, 0x3C, 0xF4}, {0x90, 0x3C, 0x7F}, false, std::nullopt},
        {"attached, even is on", {0xB0, 0xF4}, {0xB0, 0x0A}, false, 1},
        {"attached, odd is off", {0xB0, 0xF4}, {0xB0, 0x0B}, false, 0},
        {"attached, 20 and above", {0xB0, 0xF4}, {0xB0, 0x14}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        TestResponder responder(Button(3), {c.pattern[0]}, c.pattern, {0xA0});
        responder.standalone = c.standalone;
        responder.SetRespondsToMIDI(true);
        const Bytes answer = Unmap(c.message);
        if (c.value) {
            EXPECT_EQ(answer, (Bytes{0xA0, *c.value})) << c.what;
        } else {
            EXPECT_TRUE(answer.empty()) << c.what;
        }
    }
}

TEST_F(UnmapperTest, AResponderLeavesEveryListEvenWhenItsStatusBytesChanged) {
    {
        TestResponder responder(Button(0), {0x90, 0x91}, {0x90, 0x3C, 0xFA}, {0xB0});
        responder.SetRespondsToMIDI(true);
        responder.SetStatuses({0x92});
        responder.SetRespondsToMIDI(false);
        EXPECT_EQ(Unmapper().ResponderCount(0x90), 0u);
        EXPECT_EQ(Unmapper().ResponderCount(0x91), 0u);
        responder.SetRespondsToMIDI(true);
    }
    // Destroyed while listening: gone from the lists.
    EXPECT_EQ(Unmapper().ResponderCount(0x92), 0u);
    EXPECT_TRUE(Unmap({0x92, 0x3C, 0x7F}).empty());
}

}  // namespace
