/*
 * Builds plist dictionaries in the shape of keyset archives for tests. FullModel makes the default
 * keyset plus application keysets, and each keyset holds four copies of one layer from FullLayer.
 * FullLayer walks the driver's control and display layout tables and makes a ControlDict for every
 * named row. Each row gets an action whose code comes from FullArchiveControlAction or
 * FullArchiveDisplayAction and whose settings come from ActionFor. StoredAction pairs each stored
 * code with the code the driver's action reports, so tests can check both sides. The helpers share
 * no state and only build Dict and Array values.
 */
#pragma once
// Keyset archives as the configuration application writes them: every control
// and display of every layer, each with an action of its kind, and the
// 24-channel unit's button groups. Used to build the driver model at full size.

#include <cstdint>
#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"
#include "platform/plist/Value.h"

namespace vnl::driver_tests::archive {

namespace keys = vnl::common;
using plist::Array;
using plist::Dict;

// For display groups 1 and 3 the two codes differ; for every other kind and group they are equal.
struct StoredAction {
    std::int32_t code;       // "VNLActnType" as stored
    std::uint32_t reported;  // what the driver's action reports
};

// The action every control of a kind gets in the full archive.
inline StoredAction FullArchiveControlAction(std::uint32_t type) {
    switch (type) {
        case VNL_DriverControl::kButton:
            return {0x102, 0x102};
        case VNL_DriverControl::kEncoder:
            return {0x202, 0x202};
        case VNL_DriverControl::kFourWay:
            return {0x303, 0x303};
        case VNL_DriverControl::kShuttle:
            return {0x402, 0x402};
        case VNL_DriverControl::kJog:
            return {0x502, 0x502};
        case VNL_DriverControl::kFader:
            return {0x606, 0x606};
        case VNL_DriverControl::kMultiColorButton:
            return {0x104, 0x104};
        default:
            // An unknown type gets code 0, which ControlDict treats as no action.
            return {0, 0};
    }
}

inline StoredAction FullArchiveDisplayAction(std::uint32_t displayGroup) {
    // The argument is the index of the display group in the layout table. Groups 1 and 3 store
    // 0x100203 and 0x101100, while the driver reports 0x100003 and 0x100006. Every group past 3
    // gets 0x100707.
    switch (displayGroup) {
        case 0:
            return {0x100001, 0x100001};
        case 1:
            return {0x100203, 0x100003};
        case 2:
            return {0x100701, 0x100701};
        case 3:
            return {0x101100, 0x100006};
        default:
            return {0x100707, 0x100707};
    }
}

// A keyset entry with its name, signature and bundle identifier (none when
// empty) and nothing else.
inline Dict KeysetEntry(const std::string& name, const std::string& signature,
                        const std::string& bundleID) {
    Dict k;
    k.set(keys::VNL_Key_Name, name);
    k.set(keys::VNL_Key_Signature, signature);
    if (!bundleID.empty()) {
        k.set(keys::VNL_Key_AppBundleID, bundleID);
    }
    return k;
}

// Key code and modifiers are both stored as 32-bit integers.
inline Dict Keystroke(std::int32_t code, std::int32_t modifiers) {
    Dict k;
    k.set(keys::VNL_Key_KeyCode, code);
    k.set(keys::VNL_Key_Modifiers, modifiers);
    return k;
}

// The action type is always set. Codes without a case below, such as 0x100203 for display group 1,
// get no other keys.
inline Dict ActionFor(std::int32_t code) {
    Dict a;
    a.set(keys::VNL_Key_ActionType, code);
    switch (code) {
        case 0x102:
            // A two-keystroke sequence: key code 1 with modifiers 0x100000, then key code 6 with
            // none.
            a.set(keys::VNL_Key_Sequence, Array{Keystroke(1, 0x100000), Keystroke(6, 0)});
            a.set(keys::VNL_Key_Delay, 0.0);
            a.set(keys::VNL_Key_Repeat, std::int32_t{0});
            break;
        case 0x202:
        case 0x402:
        case 0x502: {
            Array directions;
            // Code 0x402 gets three directions and the others get two. Each direction is a
            // one-keystroke array, starting at key code 123 and rising by one.
            for (int d = 0; d < (code == 0x402 ? 3 : 2); ++d) {
                directions.push_back(Array{Keystroke(123 + d, 0)});
            }
            a.set(keys::VNL_Key_MultiSequence, std::move(directions));
            a.set(keys::VNL_Key_Delay, 0.0);
            a.set(keys::VNL_Key_Repeat, std::int32_t{1});
            break;
        }
        case 0x303:
            a.set(keys::VNL_Key_Mouse_Op, std::int32_t{8});
            a.set(keys::VNL_Key_LocationType, std::int32_t{0});
            // The location is stored as the string "{0, 0}", not as numbers.
            a.set(keys::VNL_Key_Location, "{0, 0}");
            a.set(keys::VNL_Key_Modifiers, std::int32_t{0});
            a.set(keys::VNL_Key_UsePartialWindowName, std::int32_t{0});
            break;
        case 0x104:
            a.set(keys::VNL_Key_MIDIMode, std::int32_t{1});
            break;
        case 0x606:
            a.set(keys::VNL_Key_EmulatedGroupIndex, std::int32_t{21});
            a.set(keys::VNL_Key_EmulatedControlIndex, std::int32_t{0});
            break;
        case 0x100001:
            a.set(keys::VNL_Key_Display_Text, "Line");
            break;
        case 0x100701:
            // Two lines of at most 5 characters each, which fit the 7 characters per line given.
            a.set(keys::VNL_Key_Display_Text, "Two\nLines");
            a.set(keys::VNL_Key_Display_Line_Count, std::int32_t{2});
            a.set(keys::VNL_Key_Display_Chars_Per_Line, std::int32_t{7});
            break;
        case 0x101100:
            // The three index keys are all set to 0.
            for (const char* key :
                 {keys::VNL_Key_LayerIndex, keys::VNL_Key_GroupID, keys::VNL_Key_ControlIndex}) {
                a.set(key, std::int32_t{0});
            }
            a.set(keys::VNL_Key_Count, std::int32_t{5});
            a.set(keys::VNL_Key_Width, std::int32_t{40});
            a.set(keys::VNL_Key_Mode, std::int32_t{1});
            break;
        case 0x100707:
            a.set(keys::VNL_Key_IconIndex, std::int32_t{3});
            break;
        default:
            break;
    }
    return a;
}

inline Dict ControlDict(std::uint32_t type, const std::string& name, const std::string& userName,
                        std::int32_t actionCode) {
    Dict c;
    c.set(keys::VNL_Key_Name, name);
    c.set(keys::VNL_Key_UserName, userName);
    c.set(keys::VNL_Key_Type, type);
    // A code of 0 leaves out the Action key altogether.
    if (actionCode != 0) {
        c.set(keys::VNL_Key_Action, ActionFor(actionCode));
    }
    // Both button types get a latched flag. The multicolor button also gets colours 7 and 7 and
    // button group -1.
    if (type == VNL_DriverControl::kButton || type == VNL_DriverControl::kMultiColorButton) {
        c.set(keys::VNL_Key_Latched, std::int32_t{0});
    }
    if (type == VNL_DriverControl::kMultiColorButton) {
        c.set(keys::VNL_Key_OnColor, std::int32_t{7});
        c.set(keys::VNL_Key_OffColor, std::int32_t{7});
        c.set(keys::VNL_Key_TesselKyButtonGroup, std::int32_t{-1});
    }
    if (type == VNL_DriverControl::kFourWay) {
        c.set(keys::VNL_Key_Color, std::int32_t{0});
        c.set(keys::VNL_Key_Brightness, std::int32_t{10});
    }
    if (type == VNL_DriverControl::kJog) {
        c.set(keys::VNL_Key_JogSensitivity, std::int32_t{64});
    }
    return c;
}

// Members are given by control name strings, and the colour is stored as a string.
inline Dict ButtonGroup(const std::string& name, std::initializer_list<const char*> members,
                        const char* colour) {
    Dict g;
    g.set(keys::VNL_Key_Name, name);
    Array list;
    for (const char* m : members) {
        list.emplace_back(m);
    }
    g.set(keys::VNL_Key_Group_Members, std::move(list));
    g.set(keys::VNL_Key_Group_Color, colour);
    return g;
}

// Every control and display of the unit, named and typed from the layout
// tables, each with the action of its kind.
inline Dict FullLayer() {
    Array groups;
    for (const auto& rows : Tessel_DriverLayer::sTesselControlInitData) {
        Array group;
        for (const auto& row : rows) {
            // A row with an empty name ends its group's table, and any rows after it are not read.
            if (row.name[0] == '\0') {
                break;
            }
            group.push_back(
                ControlDict(row.kind, row.name, "", FullArchiveControlAction(row.kind).code));
        }
        groups.push_back(std::move(group));
    }
    Array displays;
    // g counts display groups in table order, so each group gets the action
    // FullArchiveDisplayAction picks for its index.
    std::uint32_t g = 0;
    for (const auto& rows : Tessel_DriverLayer::sTesselDisplayInitData) {
        Array group;
        for (const auto& row : rows) {
            if (row.name[0] == '\0') {
                break;
            }
            // Each display gets an empty user name, as the controls do.
            group.push_back(ControlDict(row.kind, row.name, "", FullArchiveDisplayAction(g).code));
        }
        displays.push_back(std::move(group));
        ++g;
    }
    Dict layer;
    layer.set(keys::VNL_Key_Groups, std::move(groups));
    layer.set(keys::VNL_Key_Displays, std::move(displays));
    // The two groups name their members by the control names "0", "1", "2" and "24", "25".
    layer.set(keys::VNL_Key_TesselKyButtonGroups, Array{ButtonGroup("Tools", {"0", "1", "2"}, "1"),
                                                        ButtonGroup("Views", {"24", "25"}, "2")});
    return layer;
}

inline Dict FullKeyset(const std::string& name, const std::string& signature,
                       const std::string& bundleID, const Dict& layer) {
    Dict k;
    k.set(keys::VNL_Key_Name, name);
    k.set(keys::VNL_Key_Signature, signature);
    if (!bundleID.empty()) {
        k.set(keys::VNL_Key_AppBundleID, bundleID);
    }
    // The target identifier repeats the signature.
    k.set(keys::VNL_Key_AppTargetID, signature);
    k.set(keys::VNL_Key_EmulationMode, std::int32_t{0});
    k.set(keys::VNL_Key_OneTouchRecord, std::int32_t{0});
    k.set(keys::VNL_Key_ConnectViaEthernet, std::int32_t{0});
    k.set(keys::VNL_Key_EthernetPort, std::int32_t{0});
    // Each of the four layers is a copy of the same layer dictionary.
    k.set(keys::VNL_Key_Layers, Array{layer, layer, layer, layer});
    k.set(keys::VNL_Key_ReverseRBButtons, std::int32_t{0});
    return k;
}

// The default keyset and count - 1 application keysets (signature "Ap01"...,
// bundle identifier "org.example.app1"...), every layer full.
inline Dict FullModel(std::size_t count) {
    const Dict layer = FullLayer();
    Array keysets;
    // A count of 0 gives an empty keyset array, and a count of 1 gives only the default keyset.
    for (std::size_t i = 0; i < count; ++i) {
        if (i == 0) {
            keysets.push_back(FullKeyset("Default", "----", "", layer));
            continue;
        }
        char signature[8];
        // The signature uses i modulo 100 in two digits: i = 7 gives "Ap07" and i = 100 gives
        // "Ap00". Indices 100 apart therefore share a signature. The buffer fits four characters
        // and the terminator.
        std::snprintf(signature, sizeof signature, "Ap%02zu", i % 100);
        keysets.push_back(FullKeyset("Application " + std::to_string(i), signature,
                                     "org.example.app" + std::to_string(i), layer));
    }
    Dict model;
    // The owner-keyset flag is false, and all four standalone flags below are set to 0.
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    model.set(keys::VNL_Key_Keysets, std::move(keysets));
    for (const char* key : {keys::VNL_Key_StandaloneKD, keys::VNL_Key_StandaloneKDW,
                            keys::VNL_Key_StandaloneKDW2, keys::VNL_Key_StandaloneKy}) {
        model.set(key, std::int32_t{0});
    }
    return model;
}

}  // namespace vnl::driver_tests::archive
