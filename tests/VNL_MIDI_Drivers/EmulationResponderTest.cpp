// The handshakes of the emulated surfaces, played through a keyset's
// unmapper by a scripted host: what the host hears back, byte for byte, and
// what it does not.

#include <gtest/gtest.h>

#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace vnl::driver_tests {
namespace {

namespace keys = common;
using C = VNL_DriverEmulationConstants;
using Messages = std::vector<Bytes>;

plist::Dict KeysetDict(const std::string& name, const std::string& bundleID, std::int32_t mode) {
    plist::Dict k;
    k.set(keys::VNL_Key_Name, name);
    k.set(keys::VNL_Key_Signature, std::string("????"));
    k.set(keys::VNL_Key_AppBundleID, bundleID);
    k.set(keys::VNL_Key_EmulationMode, mode);
    return k;
}

// The plain messages in a flagged chunk (system exclusive glued again).
Messages Unflag(const Bytes& flagged) {
    // Each packet's header has a low nibble that sets how many data bytes follow: 5 gives 1, 6
    // gives 2, 0x0C or 0x0D give 2, anything else 3. Code 4 means the system-exclusive message
    // goes on, so its bytes build up in current until a packet with another code closes it.
    // Example: 04 F0 00 00, 04 66 14 00, 06 00 F7 gives the single message F0 00 00 66 14 00 00
    // F7.
    Messages messages;
    Bytes current;
    for (std::size_t at = 0; at < flagged.size();) {
        const std::uint8_t code = flagged[at] & 0x0F;
        const std::size_t n = code == 5 ? 1 : code == 6 ? 2 : code == 0x0C || code == 0x0D ? 2 : 3;
        // The std::min clamp keeps a short last packet from reading past the end; its missing
        // bytes are simply left out.
        current.insert(current.end(), flagged.begin() + at + 1,
                       flagged.begin() + std::min(flagged.size(), at + 1 + n));
        at += 1 + n;
        if (code != 4) {
            messages.push_back(std::move(current));
            current.clear();
        }
    }
    return messages;
}

Bytes Sysex(std::uint8_t device, std::uint8_t command, const std::string& data) {
    // The frame is the manufacturer prefix 00 00 66, then the device byte (0x14 for mode 1, 0x10
    // for mode 2 here) and the command. Data goes in as raw bytes, so a zero data byte needs an
    // explicit-length string such as std::string(1, '\0').
    Bytes message{0xF0, 0x00, 0x00, 0x66, device, command};
    message.insert(message.end(), data.begin(), data.end());
    message.push_back(0xF7);
    return message;
}

// The response to our challenge 21 43 0A 15, worked out by hand from the
// published formula.
const std::string kResponse{"\x55\x36\x0E\x59"};
// kResponse is what the emulation must accept from the host after sending this challenge. The same
// pair is checked directly against C::ChallengeResponse in the constants test.
const std::string kChallenge{"\x21\x43\x0A\x15"};

class EmulationResponderTest : public ModelBench {
  protected:
    // Each call replaces made_ and so destroys the previous keyset. A reference from an earlier
    // call must not be used after the next call, which is why the loops fetch a fresh keyset for
    // each case.
    VNL_DriverKeyset& keysetInMode(std::int32_t mode) {
        made_ =
            std::make_unique<Tessel_DriverKeyset>(owner(), KeysetDict("K", "org.example.k", mode));
        return *made_;
    }
    // Every reply the host heard for one message: the fired chunks, unflagged.
    Messages hostHears(VNL_DriverKeyset& keyset, const Bytes& message) {
        // Clearing first leaves only the replies to this one message in the result.
        io.toHost.clear();
        std::uint8_t out[256];
        // The responder consumes a handshake message, so nothing is written for the unit and
        // UnmapMessage must report 0 bytes in out.
        EXPECT_EQ(keyset.Unmapper().UnmapMessage(message, out), 0u)
            << "a handshake writes nothing for the unit";
        Messages heard;
        for (const Bytes& chunk : io.toHost) {
            for (Bytes& m : Unflag(chunk)) {
                heard.push_back(std::move(m));
            }
        }
        // Replies go through a deferred queue, and an entry still there would be a reply this
        // check misses. So the queue must be empty once the chunks are read.
        EXPECT_TRUE(io.deferred.empty()) << "a reply was queued but never fired";
        return heard;
    }

  private:
    // Owns the keyset built by keysetInMode; only the most recent one is alive.
    std::unique_ptr<Tessel_DriverKeyset> made_;
};

TEST_F(EmulationResponderTest, ModesAAndBAnswerTheHostsHandshake) {
    struct Case {
        std::int32_t mode;
        Bytes host;
        Messages replies;
    };
    // Mode 1 answers a device query with the device response, which carries one zero data byte,
    // then sends its own connection query with its fixed serial and kChallenge. Mode 2 does the
    // same on device 0x10 with its own serial.
    const Bytes deviceA = Sysex(0x14, 0x00, std::string(1, '\0'));
    const Bytes queryA = Sysex(0x14, 0x01, "TSLMC01" + kChallenge);
    const Bytes queryB = Sysex(0x10, 0x01, "TSLLC01" + kChallenge);
    // Mode 2 ignores mode 1's device byte 0x14. Mode 1 answers with command 0x04 and its own
    // serial when the response differs in its last byte (0x58 instead of 0x59), carries mode 2's
    // serial or is missing. Command 0x0F, an echo of the keyset's own query, a message without F7
    // and one with manufacturer byte 0x67 get no reply at all.
    const std::vector<Case> cases{
        // Device query: the device response, then the host connection query.
        {1, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7}, {deviceA, queryA}},
        {2, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7}, {}},
        {2,
         {0xF0, 0x00, 0x00, 0x66, 0x10, 0x00, 0xF7},
         {Sysex(0x10, 0x00, std::string(1, '\0')), queryB}},
        // Version request (with and without the data byte hosts add).
        {1, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x13, 0x00, 0xF7}, {Sysex(0x14, 0x14, "V1.02")}},
        {2, {0xF0, 0x00, 0x00, 0x66, 0x10, 0x13, 0xF7}, {Sysex(0x10, 0x14, "V1.02")}},
        // Connection reply: the right response puts the surface on line.
        {1, Sysex(0x14, 0x02, "TSLMC01" + kResponse), {Sysex(0x14, 0x03, "TSLMC01")}},
        {2, Sysex(0x10, 0x02, "TSLLC01" + kResponse), {Sysex(0x10, 0x03, "TSLLC01")}},
        {1,
         Sysex(0x14, 0x02, "TSLMC01" + std::string("\x55\x36\x0E\x58")),
         {Sysex(0x14, 0x04, "TSLMC01")}},
        {1, Sysex(0x14, 0x02, "TSLLC01" + kResponse), {Sysex(0x14, 0x04, "TSLMC01")}},
        {1, Sysex(0x14, 0x02, "TSLMC01"), {Sysex(0x14, 0x04, "TSLMC01")}},
        // Nothing for offline, for our own query echoed, for a cut message.
        {1, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x0F, 0x7F, 0xF7}, {}},
        {1, queryA, {}},
        {1, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x00}, {}},
        {1, {0xF0, 0x00, 0x00, 0x67, 0x14, 0x00, 0xF7}, {}},
    };
    // Each case builds a new keyset, so state such as a finished connection does not carry from
    // one case into the next.
    for (const Case& c : cases) {
        VNL_DriverKeyset& keyset = keysetInMode(c.mode);
        EXPECT_EQ(hostHears(keyset, c.host), c.replies)
            << "mode " << c.mode << ", host message of " << c.host.size() << " bytes";
    }
}

TEST_F(EmulationResponderTest, RepliesTravelInTheFlaggedFormInOneDeferredSend) {
    VNL_DriverKeyset& keyset = keysetInMode(1);
    io.toHost.clear();
    std::uint8_t out[64];
    const Bytes query{0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7};
    keyset.Unmapper().UnmapMessage(query, out);
    // Both replies to one device query arrive as a single chunk in one send. The final 07 packet
    // carries three data bytes and ends the second message.
    EXPECT_EQ(io.toHost, (std::vector<Bytes>{{0x04, 0xF0, 0x00, 0x00, 0x04, 0x66, 0x14, 0x00, 0x06,
                                              0x00, 0xF7, 0x04, 0xF0, 0x00, 0x00, 0x04, 0x66, 0x14,
                                              0x01, 0x04, 'T',  'S',  'L',  0x04, 'M',  'C',  '0',
                                              0x04, '1',  0x21, 0x43, 0x07, 0x0A, 0x15, 0xF7}}));
}

TEST_F(EmulationResponderTest, ModeCAnswersOnlyTheHUIPing) {
    VNL_DriverKeyset& keyset = keysetInMode(3);
    // Mode 3 answers a note-on for note 0 at velocity 0 with the same note at 0x7F, sent as one
    // packet with header 09. A note-on for another note, or a two-byte message, gets no answer.
    EXPECT_EQ(hostHears(keyset, {0x90, 0x00, 0x00}), (Messages{{0x90, 0x00, 0x7F}}));
    EXPECT_EQ(io.toHost, (std::vector<Bytes>{{0x09, 0x90, 0x00, 0x7F}}));
    EXPECT_TRUE(hostHears(keyset, {0x90, 0x3C, 0x7F}).empty());
    EXPECT_TRUE(hostHears(keyset, {0x90, 0x00}).empty());
}

TEST_F(EmulationResponderTest, ActivationAnnouncesTheSurfaceOfTheMode) {
    // On activation mode 0 sends nothing. Modes 1 and 2 open with the connection query they also
    // send after a device query, and mode 3 sends the ping reply unprompted.
    const std::vector<std::pair<std::int32_t, Messages>> cases{
        {0, {}},
        {1, {Sysex(0x14, 0x01, "TSLMC01" + kChallenge)}},
        {2, {Sysex(0x10, 0x01, "TSLLC01" + kChallenge)}},
        {3, {{0x90, 0x00, 0x7F}}},
    };
    for (const auto& [mode, announced] : cases) {
        VNL_DriverKeyset& keyset = keysetInMode(mode);
        io.toHost.clear();
        keyset.Activate();
        Messages heard;
        for (const Bytes& chunk : io.toHost) {
            for (Bytes& m : Unflag(chunk)) {
                heard.push_back(std::move(m));
            }
        }
        EXPECT_EQ(heard, announced) << "mode " << mode;
    }
}

TEST_F(EmulationResponderTest, TheOwnerKeysetsLockSilencesModesAAndBButNotTheHUIPing) {
    // The owner keyset is found by the bundle identifier stored in the archive. A and C sit at
    // indices 2 and 3, and A is selected.
    auto model = makeModel();
    model->AddKeyset(std::make_unique<Tessel_DriverKeyset>(
        model.get(), KeysetDict("Owner", "org.example.owner", 0)));
    model->AddKeyset(
        std::make_unique<Tessel_DriverKeyset>(model.get(), KeysetDict("A", "org.example.a", 1)));
    model->AddKeyset(
        std::make_unique<Tessel_DriverKeyset>(model.get(), KeysetDict("C", "org.example.c", 3)));
    plist::Dict owner;
    owner.set(keys::VNL_Key_HasOwnerKeyset, std::int32_t{1});
    owner.set(keys::VNL_Key_OwnerKeysetBundleID, std::string("org.example.owner"));
    model->OwnerKeysetInfoFromArchive(owner);
    ASSERT_TRUE(model->SetSelectedKeysetIndex(2));
    const Bytes deviceQuery{0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7};
    VNL_DriverKeyset& a = *model->KeysetAt(2);
    VNL_DriverKeyset& c = *model->KeysetAt(3);

    // The answer is the one of the last front-application check.
    io.runningApplication = "org.example.owner";
    // The lock is read only when Refresh runs. So while the owner application is already in front
    // but no refresh has happened, mode 1 still gives both replies.
    EXPECT_EQ(hostHears(a, deviceQuery).size(), 2u);
    io.Services().OwnerLock().Refresh(model.get());
    EXPECT_TRUE(hostHears(a, deviceQuery).empty());
    // The lock silences only the system-exclusive handshakes; the mode 3 ping is still answered.
    EXPECT_EQ(hostHears(c, {0x90, 0x00, 0x00}), (Messages{{0x90, 0x00, 0x7F}}));

    io.runningApplication.clear();
    io.Services().OwnerLock().Refresh(model.get());
    EXPECT_EQ(hostHears(a, deviceQuery).size(), 2u);
}

TEST_F(EmulationResponderTest, ChangingTheModeSwapsTheResponder) {
    VNL_DriverKeyset& keyset = keysetInMode(2);
    // Mode 2 registers exactly one responder under status 0xF0.
    EXPECT_EQ(keyset.Unmapper().ResponderCount(0xF0), 1u);
    const VNL_Driver_EmulationResponder* b = keyset.EmulationResponder();
    keyset.SetEmulationMode(2);
    // Setting the mode the keyset already has keeps the same responder object.
    EXPECT_EQ(keyset.EmulationResponder(), b);
    keyset.SetEmulationMode(3);
    // Mode 3 moves the responder from 0xF0 to note-on status 0x90. Mode 0 removes it and leaves
    // EmulationResponder null, so the ping then goes unanswered.
    EXPECT_EQ(keyset.Unmapper().ResponderCount(0xF0), 0u);
    EXPECT_EQ(keyset.Unmapper().ResponderCount(0x90), 1u);
    keyset.SetEmulationMode(0);
    EXPECT_EQ(keyset.EmulationResponder(), nullptr);
    EXPECT_EQ(keyset.Unmapper().ResponderCount(0x90), 0u);
    EXPECT_TRUE(hostHears(keyset, {0x90, 0x00, 0x00}).empty());

    // Only the keyset on the unit announces its new surface.
    EXPECT_TRUE(io.toHost.empty());
    keyset.Activate();
    io.toHost.clear();
    // Once the keyset is active, switching to mode 3 sends the ping reply at once and sets the
    // flag read by HUIModeActive.
    keyset.SetEmulationMode(3);
    EXPECT_EQ(io.toHost, (std::vector<Bytes>{{0x09, 0x90, 0x00, 0x7F}}));
    EXPECT_TRUE(io.HUIModeActive());
}

TEST(EmulationConstants, ChallengeResponsesFollowThePublishedFormula) {
    // Worked out by hand from the formula.
    const std::vector<std::pair<C::Challenge, C::Challenge>> cases{
        {{0x21, 0x43, 0x0A, 0x15}, {0x55, 0x36, 0x0E, 0x59}},
        {{0x00, 0x00, 0x00, 0x00}, {0x0A, 0x00, 0x00, 0x70}},
        {{0x7F, 0x7F, 0x7F, 0x7F}, {0x75, 0x79, 0x7C, 0x00}},
        {{0x12, 0x34, 0x56, 0x78}, {0x58, 0x0F, 0x16, 0x4E}},
        {{0x01, 0x02, 0x03, 0x04}, {0x05, 0x05, 0x7B, 0x2F}},
    };
    // The first row is the kChallenge and kResponse pair the handshake cases depend on.
    for (const auto& [challenge, response] : cases) {
        EXPECT_EQ(C::ChallengeResponse(challenge), response);
    }
}

TEST(EmulationConstants, ButtonIdentificationBytes) {
    // Each row is a group, a stored index and the expected id byte. A group outside the table (22
    // or -1) gives 0, and indices at INT32_MAX and INT32_MIN must still give the listed byte.
    const std::vector<std::tuple<std::int32_t, std::int32_t, int>> ab{
        {9, 0, 51}, {9, 2, 63}, {14, 6, 90}, {14, 7, 100}, {0, 3, 94}, {22, 0, 0}, {-1, 0, 0},
        // A stored index of any size, as a byte.
        {0, INT32_MAX, 90}, {9, INT32_MAX, 60}, {14, INT32_MAX, 92}, {0, INT32_MIN, 91}};
    for (const auto& [group, index, id] : ab) {
        EXPECT_EQ(C::EmulationModeABButtonIdByte(group, index), id) << group << "/" << index;
    }
    // In mode 3 only index 1 of group 21 maps among these rows; index 2 and index -1 give 0.
    EXPECT_EQ(C::EmulationModeCButtonIdByte(21, 1), 6);
    EXPECT_EQ(C::EmulationModeCButtonIdByte(21, 2), 0);
    EXPECT_EQ(C::EmulationModeCButtonIdByte(21, -1), 0);
}

}  // namespace
}  // namespace vnl::driver_tests
