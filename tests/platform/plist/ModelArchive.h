/*
 * Builds the archive top-down, passing one ArchiveRandom by reference through makeModelArchive,
 * keyset, layer, control, action and keystroke, so each value depends on every draw made before
 * it. Adding, removing or reordering a draw anywhere changes all later content for the same seed.
 * Keyset i is drawn after keysets 0 to i-1, so a smaller archive is a prefix of a larger one with
 * the same seed. Displays and group assignments use no draws and are identical in every layer.
 */
#pragma once
// A generated archive shaped like a stored keyset model: model dictionary ->
// "VNLKeysets" -> keyset -> "VNLLayers" (4) -> "VNLGroups" (31 arrays of
// control dictionaries) / "VNLDisplays" -> control -> "VNLAction" -> action.
// Deterministic for a given seed, so tests and the benchmark see the same
// bytes from run to run.

#include <cstdint>
#include <string>

#include "platform/plist/Value.h"

namespace vnl::plist::testdata {

class ArchiveRandom {
  public:
    // The +1 starts seed 0 at state 1 rather than 0; a zero state would stay zero under the
    // xorshift steps.
    explicit ArchiveRandom(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        // Three xorshift steps on 64 bits; the returned word is bits 16 to 47 of the new state.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 16);
    }
    // The result lies in 0..n-1 by remainder; n must be positive, since an n of 0 divides by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

  private:
    std::uint64_t state_;
};

// Control counts per data group: a few large groups (keypads, LCD buttons of
// the 24-channel unit), the rest typical.
inline int controlsInGroup(int group) {
    // One count for each group 0 to 30, which must be the range of group; together they make 1132
    // controls per layer, so 4528 per keyset.
    static constexpr int kCounts[31] = {16, 8, 24,  12, 12, 16, 8,   8,  8,  12, 12,
                                        4,  4, 20,  8,  24, 64, 64,  32, 64, 48, 48,
                                        24, 8, 240, 24, 16, 32, 240, 16, 16};
    return kCounts[group];
}

inline Value keystroke(ArchiveRandom& rnd) {
    Dict k;
    k.set("VNLKCode", Value(static_cast<std::int64_t>(rnd.below(128))));
    // Each factor is 0 or 1, so the field is 0, 0x20000, 0x100000 or their union 0x120000.
    k.set("VNLMods",
          Value(static_cast<std::int64_t>(0x100000 * rnd.below(2) | 0x20000 * rnd.below(2))));
    // About half the keystrokes get a character, and only those spend a second draw.
    if (rnd.below(2))
        k.set("VNLChar", Value(std::string(1, static_cast<char>('a' + rnd.below(26)))));
    return Value(std::move(k));
}

inline Value action(ArchiveRandom& rnd, int type) {
    Dict a;
    // One of five action shapes, with default taking value 4. The low byte of VNLActnType names
    // the shape and the control type sits above it: type 3 in case 1 gives (3 << 8) | 3 = 771.
    switch (rnd.below(5)) {
        case 0: {
            a.set("VNLActnType", Value(static_cast<std::int64_t>((type << 8) | 2)));
            Array seq;
            for (int i = rnd.below(4); i > 0; --i)
                seq.push_back(keystroke(rnd));
            a.set("VNLKeySeq", Value(std::move(seq)));
            // Steps of 0.025 from 0 to 2.475; a draw of 37 gives 0.925.
            a.set("VNLDelay", Value(rnd.below(100) / 40.0));
            a.set("VNLRpt", Value(std::int64_t{rnd.below(2)}));
            break;
        }
        case 1:
            a.set("VNLActnType", Value(static_cast<std::int64_t>((type << 8) | 3)));
            a.set("VNLMOp", Value(std::int64_t{1 + rnd.below(9)}));
            a.set("VNLLocType", Value(std::int64_t{rnd.below(8)}));
            // A string such as "{640, 480}", with x below 1920 and y below 1080.
            a.set("VNLLoc", Value("{" + std::to_string(rnd.below(1920)) + ", " +
                                  std::to_string(rnd.below(1080)) + "}"));
            a.set("VNLMods", Value(std::int64_t{0}));
            a.set("VNLPartial", Value(std::int64_t{rnd.below(2)}));
            // One action in three gets a window name, which holds a non-ASCII dash.
            if (rnd.below(3) == 0)
                a.set("VNLWName", Value("Timeline — Sequence 01"));
            break;
        case 2: {
            a.set("VNLActnType", Value(static_cast<std::int64_t>((type << 8) | 4)));
            a.set("VNLMMode", Value(std::int64_t{2}));
            Data msg;
            // Three bytes whose middle byte is random below 128, stored as data rather than as an
            // integer.
            msg.bytes = {0xB0, static_cast<std::uint8_t>(rnd.below(128)), 0x7F};
            a.set("VNLMMsg", Value(std::move(msg)));
            a.set("VNLFdrRes", Value(std::int64_t{1}));
            break;
        }
        case 3:
            a.set("VNLActnType", Value(static_cast<std::int64_t>((type << 8) | 1)));
            a.set("Mode", Value(std::int64_t{rnd.below(2)}));
            a.set("Proc", Value(std::int64_t{0x300}));
            a.set("VNLCmdGrpIdx", Value(std::int64_t{rnd.below(40)}));
            a.set("VNLCmdIdx", Value(std::int64_t{rnd.below(200)}));
            // Both names contain '&' or '<', characters that an XML property list must escape.
            a.set("GroupName", Value("Edit & Trim <Advanced>"));
            a.set("CommandName", Value("Ripple Delete"));
            break;
        default:
            a.set("VNLActnType", Value(static_cast<std::int64_t>((type << 8) | 5)));
            a.set("VNLSpMode", Value(std::int64_t{rnd.below(11)}));
            break;
    }
    return Value(std::move(a));
}

inline Value control(ArchiveRandom& rnd, int group, int index) {
    Dict c;
    // The type is drawn first; it decides which optional keys follow and is shifted into any
    // action's VNLActnType.
    int type = rnd.below(12);
    c.set("VNLName", Value("G" + std::to_string(group) + " Control " + std::to_string(index)));
    c.set("VNLUName", Value(rnd.below(4) == 0 ? std::string("Mixer Fader ") + std::to_string(index)
                                              : std::string()));
    c.set("VNLType", Value(std::int64_t{type}));
    // Two controls in three get an action, and the draw is spent even when none is made.
    if (rnd.below(3) != 0)
        c.set("VNLAction", action(rnd, type));
    // Types 1 and 9 carry a latch flag; type 9 also gets fixed colors and button group -1, and
    // type 4 a jog sensitivity.
    if (type == 1 || type == 9)
        c.set("VNLLatch", Value(std::int64_t{rnd.below(2)}));
    if (type == 9) {
        c.set("VNLColor", Value(std::int64_t{7}));
        c.set("VNLOffColor", Value(std::int64_t{7}));
        c.set("VNLKyButtonGroup", Value(std::int64_t{-1}));
    }
    if (type == 4)
        c.set("VNLJogSens", Value(std::int64_t{64}));
    return Value(std::move(c));
}

inline Value layer(ArchiveRandom& rnd) {
    Dict l;
    Array groups;
    for (int g = 0; g < 31; ++g) {
        Array controls;
        for (int i = 0; i < controlsInGroup(g); ++i)
            controls.push_back(control(rnd, g, i));
        groups.push_back(Value(std::move(controls)));
    }
    l.set("VNLGroups", Value(std::move(groups)));
    Array displays;
    // Five display groups of six, 30 per layer, built from constants alone.
    for (int g = 0; g < 5; ++g) {
        Array group;
        for (int i = 0; i < 6; ++i) {
            Dict d;
            d.set("VNLName", Value("Display " + std::to_string(i)));
            d.set("VNLUName", Value(std::string()));
            d.set("VNLType", Value(std::int64_t{10}));
            Dict text;
            text.set("VNLActnType", Value(std::int64_t{0x100001}));
            text.set("VNLDisplayTxt", Value("Line one\nLine \"two\" \u00e9\u00e8"));
            d.set("VNLAction", Value(std::move(text)));
            group.push_back(Value(std::move(d)));
        }
        displays.push_back(Value(std::move(group)));
    }
    l.set("VNLDisplays", Value(std::move(displays)));
    Dict assigns;
    assigns.set("3", Value("1"));
    assigns.set("17", Value("0"));
    l.set("VNLKyGroupAssigns", Value(std::move(assigns)));
    return Value(std::move(l));
}

inline Value keyset(ArchiveRandom& rnd, int index) {
    Dict k;
    k.set("VNLName", Value("Editor Keyset " + std::to_string(index)));
    // The low byte adds 0x41 plus the index modulo 26, so index 1 gives 0x42 and index 26 repeats
    // the signature of index 0.
    k.set("VNLSig",
          Value(fourCCToString(0x54657300u + static_cast<std::uint32_t>(0x41 + index % 26))));
    k.set("VNLAppBID", Value("org.example.editor" + std::to_string(index)));
    k.set("VNLAppTID", Value("Tesl"));
    k.set("VNLEMode", Value(std::int64_t{rnd.below(4)}));
    k.set("VNLOneTchRcd", Value(std::int64_t{0}));
    k.set("VNLConViaEnet", Value(std::int64_t{1}));
    k.set("VNLEnetPrt", Value(std::int64_t{50000}));
    Data icon;
    // An icon of 200 to 999 random bytes.
    icon.bytes.resize(static_cast<std::size_t>(200 + rnd.below(800)));
    for (auto& b : icon.bytes)
        b = static_cast<std::uint8_t>(rnd.next());
    k.set("VNLAppIcon", Value(std::move(icon)));
    k.set("VNLLock", Value(rnd.below(2) == 1));
    Array layers;
    for (int i = 0; i < 4; ++i)
        layers.push_back(layer(rnd));
    k.set("VNLLayers", Value(std::move(layers)));
    k.set("RvrsRBBtns", Value(std::int64_t{0}));
    // Each keyset's modification date is one day (86400 seconds) after the one before it.
    k.set("VNLModified", Value(Date{7.0e8 + index * 86400.0}));
    // Index 0 gives 1/3 and index 1 gives 0.25.
    k.set("VNLScale", Value(1.0 / (index + 3)));
    return Value(std::move(k));
}

inline Value makeModelArchive(int keysetCount, std::uint64_t seed = 1) {
    ArchiveRandom rnd(seed);
    Dict model;
    model.set("VNLHasOwnerKS", Value(true));
    model.set("VNLOwnKSBID", Value("org.example.editor0"));
    model.set("VNLOwnKSSig", Value("Tesl"));
    Array keysets;
    // A keysetCount of zero or less leaves VNLKeysets an empty array.
    for (int i = 0; i < keysetCount; ++i)
        keysets.push_back(keyset(rnd, i));
    model.set("VNLKeysets", Value(std::move(keysets)));
    model.set("VNLStandaloneKD", Value(std::int64_t{0}));
    model.set("VNLStandaloneKy", Value(std::int64_t{1}));
    model.set("VNLOneTchDflt", Value(std::int64_t{1}));
    model.set("VNLIPAdr", Value("127.0.0.1"));
    model.set("VNLEnetPrt", Value(std::int64_t{50000}));
    return Value(std::move(model));
}

}  // namespace vnl::plist::testdata
