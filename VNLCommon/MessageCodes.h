/*
 * FourCharCode packs each four-character literal into its number at compile time, and the message
 * codes are built with it, beside the port names. ClientPortName, defined apart, joins
 * kClientPortPrefix to a client identifier's characters. Every code is a constexpr value, so it
 * can serve as a case label.
 */
#pragma once
// Names of the ports and codes of the messages between the driver, the
// background agent and the configuration application. A code is four
// characters sent as one 32-bit number, the first character in the most
// significant byte ('Cnct' is 0x436E6374).

#include <cstdint>
#include <optional>
#include <string>

namespace vnl::common {

// The parameter is a five-element array, so only a literal of exactly four characters plus its
// terminator binds; each character goes through unsigned char first, so a byte above 0x7F does not
// sign-extend into the higher bytes.
constexpr std::uint32_t FourCharCode(const char (&text)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// The driver's own port; the agent's port; the prefix of an application
// client's port, followed by the client's four characters.
inline constexpr char VNL_TesselCFMessagePortName[] = "VNL_Tessel";
// The background agent claims this name at start; a second agent that finds it taken quits.
inline constexpr char VNL_TesselServerCFMessagePortName[] = "TesselBackground";
// With a client's four characters appended it names that client's port: 20 characters in all.
inline constexpr char kClientPortPrefix[] = "VNL_MessagePort_";

// The configuration application's client identifier.
inline constexpr std::uint32_t kEditorClientID = FourCharCode("Tesl");

// "VNL_MessagePort_" and the identifier's four characters; none when one of
// them is not a letter, digit or '_', which no port name may carry.
std::optional<std::string> ClientPortName(std::uint32_t clientID);

namespace message {

// Application clients and the driver.
inline constexpr std::uint32_t kPortConnect = FourCharCode("MPCn");
// 'MPDc' packs as 0x4D504463: M, P, D and c from the top byte down.
inline constexpr std::uint32_t kPortDisconnect = FourCharCode("MPDc");
inline constexpr std::uint32_t kControlState = FourCharCode("VCtl");
inline constexpr std::uint32_t kEditKeyset = FourCharCode("ChEK");
inline constexpr std::uint32_t kEditLayer = FourCharCode("ChEL");
inline constexpr std::uint32_t kCurrentControl = FourCharCode("CurC");
inline constexpr std::uint32_t kRequestCurrentControl = FourCharCode("RqCC");
inline constexpr std::uint32_t kConnectStatusRequest = FourCharCode("Cnct");
inline constexpr std::uint32_t kConnectState = FourCharCode("CnSt");
inline constexpr std::uint32_t kEmulationMode = FourCharCode("Emul");
inline constexpr std::uint32_t kModifierFunction = FourCharCode("VMdF");
inline constexpr std::uint32_t kInsertAction = FourCharCode("InAc");
inline constexpr std::uint32_t kControlLatch = FourCharCode("ChLa");
inline constexpr std::uint32_t kControlColor = FourCharCode("ChCo");
inline constexpr std::uint32_t kControlOffColor = FourCharCode("COfC");
inline constexpr std::uint32_t kControlBrightness = FourCharCode("ChBr");
inline constexpr std::uint32_t kControlUserName = FourCharCode("ChUN");
inline constexpr std::uint32_t kJogSensitivity = FourCharCode("ChJS");
inline constexpr std::uint32_t kJoystickSensitivity = FourCharCode("ChJy");
// Differs from kInsertAction ('InAc') in its second character, which lands in bits 16 to 23: 0x44
// against 0x6E.
inline constexpr std::uint32_t kInsertDisplayAction = FourCharCode("IDAc");
inline constexpr std::uint32_t kAddKeyset = FourCharCode("VAdK");
inline constexpr std::uint32_t kUpdateKeyset = FourCharCode("VUpK");
inline constexpr std::uint32_t kDeleteKeyset = FourCharCode("VDlK");
inline constexpr std::uint32_t kOwnerKeyset = FourCharCode("VChO");
inline constexpr std::uint32_t kReverseRBButtons = FourCharCode("RvRB");
inline constexpr std::uint32_t kAppEthernetPort = FourCharCode("ApEP");
inline constexpr std::uint32_t kResetSocket = FourCharCode("RSoc");
inline constexpr std::uint32_t kStandaloneKD = FourCharCode("VSKD");
inline constexpr std::uint32_t kStandaloneKDW = FourCharCode("VKDW");
inline constexpr std::uint32_t kStandaloneKDW2 = FourCharCode("VKD2");
inline constexpr std::uint32_t kStandaloneKy = FourCharCode("VNKy");
inline constexpr std::uint32_t kTesselKyBank = FourCharCode("KyBk");
// The three bank codes share 'Ky', so they agree in the top 16 bits, 0x4B79, and differ only
// below.
inline constexpr std::uint32_t kTesselKyParameterBank = FourCharCode("KyPB");
inline constexpr std::uint32_t kTesselKyActionBank = FourCharCode("KyAB");
inline constexpr std::uint32_t kTesselKyButtonGroups = FourCharCode("VUKy");
inline constexpr std::uint32_t kTesselKyLCDButtons = FourCharCode("VU2B");
inline constexpr std::uint32_t kTesselKyIgnored = FourCharCode("VKyB");
inline constexpr std::uint32_t kRawData = FourCharCode("VMDO");

// The driver and the background agent.
inline constexpr std::uint32_t kOnline = FourCharCode("VEdO");
// 'VDat' is 0x56446174; a lower-case letter gives a byte from 0x61 up, an upper-case one from 0x41
// up.
inline constexpr std::uint32_t kServerData = FourCharCode("VDat");
inline constexpr std::uint32_t kServerPort = FourCharCode("VStP");
inline constexpr std::uint32_t kGlobalMouse = FourCharCode("VGlM");
inline constexpr std::uint32_t kWindowPosition = FourCharCode("VWiP");
inline constexpr std::uint32_t kTargetWindowPosition = FourCharCode("VTWP");
inline constexpr std::uint32_t kElementValue = FourCharCode("VElV");
inline constexpr std::uint32_t kElementStringAsInt = FourCharCode("VESI");
inline constexpr std::uint32_t kRadioGroupValue = FourCharCode("VGRV");
inline constexpr std::uint32_t kElementPosition = FourCharCode("VElP");
// 'VEPp' and kElementPosition's 'VElP' share their first two characters, so both begin 0x5645 and
// differ in the lower 16 bits.
inline constexpr std::uint32_t kElementParentPosition = FourCharCode("VEPp");
inline constexpr std::uint32_t kSetElementValue = FourCharCode("VSEV");
inline constexpr std::uint32_t kSetElementIntAsString = FourCharCode("VSIS");
inline constexpr std::uint32_t kSetRadioGroupValue = FourCharCode("VSRV");
inline constexpr std::uint32_t kPressButton = FourCharCode("VBtP");
inline constexpr std::uint32_t kActivateFCPX = FourCharCode("VAcF");
inline constexpr std::uint32_t kResetFCPXPaths = FourCharCode("VXRs");
inline constexpr std::uint32_t kBuildElementPath = FourCharCode("VPth");
inline constexpr std::uint32_t kObserveClipSelection = FourCharCode("VObE");
inline constexpr std::uint32_t kObserveTimelineTimecode = FourCharCode("VObT");
// Differs from kServerPort only in its last character, 'O' against 'P', which is enough: codes
// compare as whole 32-bit numbers.
inline constexpr std::uint32_t kStopObserving = FourCharCode("VStO");
inline constexpr std::uint32_t kFCPXClipName = FourCharCode("VFSC");
inline constexpr std::uint32_t kFCPXTimecode = FourCharCode("VFTC");
// 'Stus' packs as 0x53747573.
inline constexpr std::uint32_t kStatusRequest = FourCharCode("Stus");
// 'VSLg' packs as 0x56534C67.
inline constexpr std::uint32_t kAgentLanguage = FourCharCode("VSLg");

}  // namespace message

}  // namespace vnl::common
