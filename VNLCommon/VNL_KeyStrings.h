/*
 * Defines each key as an inline constexpr character array, so every translation unit shares one
 * definition and one address per constant. The texts are the data format itself: a reader finds a
 * value only if its key text equals the text the configuration application wrote. Changing a text
 * here leaves values stored under the old text unfound. Constants with equal text are still
 * separate arrays, so keys must be compared by content, never by pointer.
 */
#pragma once
// Keys of the archive dictionaries (stored model, keysets, layers, controls,
// actions) and of the property-list message payloads. Readers name a key by
// its constant, never by a literal, so each text lives here once; the
// configuration application writes the same texts.
//
// Two constants may share a text: VNL_Key_Color and VNL_Key_OnColor
// ("VNLColor", a four-way control's colour and a multi-colour button's on
// colour), and the TesselKy and Marigold LCD-button list keys. The action of a
// per-control change message sits under "VNActionObject" (no "L"), while a
// stored control keeps its action under "VNLAction".

namespace vnl::common {

// The configuration application's preference domain, which holds the stored
// model; the driver and the agent read it.
inline constexpr char VNL_PreferencesDomain[] = "com.varnel.TesselQV";

inline constexpr char VNL_Key_KeysetIndex[] = "VNLKeysetIndex";
inline constexpr char VNL_Key_LayerIndex[] = "VNLLayerIndex";
inline constexpr char VNL_Key_GroupID[] = "VNLGroupID";
inline constexpr char VNL_Key_ControlIndex[] = "VNLControlIndex";
inline constexpr char VNL_Key_ControlObject[] = "VNLControlObject";
inline constexpr char VNL_Key_ActionObject[] = "VNActionObject";
inline constexpr char VNL_Key_Count[] = "VNLCount";
// Unlike most keys this text has no VNL prefix, so a lookup for "VNLWidth" finds nothing.
inline constexpr char VNL_Key_Width[] = "Width";
inline constexpr char VNL_Key_Color[] = "VNLColor";
inline constexpr char VNL_Key_Brightness[] = "VNLBrightness";
inline constexpr char VNL_Key_JogSensitivity[] = "VNLJogSens";
// Its text equals VNL_Key_Color's, so one dictionary cannot hold both values; storing one replaces
// the other.
inline constexpr char VNL_Key_OnColor[] = "VNLColor";
inline constexpr char VNL_Key_OffColor[] = "VNLOffColor";
// The singular and plural keys differ only by a trailing s, so swapping the two constants reads or
// writes the other entry.
inline constexpr char VNL_Key_LanternButtonGroup[] = "VNLLNButtonGroup";
inline constexpr char VNL_Key_LanternButtonGroups[] = "VNLLNButtonGroups";
// The same trailing-s difference holds for this pair.
inline constexpr char VNL_Key_TesselKyButtonGroup[] = "VNLKyButtonGroup";
inline constexpr char VNL_Key_TesselKyButtonGroups[] = "VNLKyButtonGroups";
inline constexpr char VNL_Key_TesselKyGroupAssignments[] = "VNLKyGroupAssigns";
inline constexpr char VNL_Key_MarigoldButtonGroups[] = "VNLMGButtonGroups";
inline constexpr char VNL_Key_MarigoldGroupAssignments[] = "VNLMGGroupAssigns";
inline constexpr char VNL_Key_Group_Members[] = "VNLGrpMem";
inline constexpr char VNL_Key_Group_Color[] = "VNLGrpClrs";
inline constexpr char VNL_Key_ModelData[] = "VNLModelData";
inline constexpr char VNL_Key_Keysets[] = "VNLKeysets";
inline constexpr char VNL_Key_Name[] = "VNLName";
inline constexpr char VNL_Key_Signature[] = "VNLSig";
inline constexpr char VNL_Key_AppBundleID[] = "VNLAppBID";
inline constexpr char VNL_Key_AppTargetID[] = "VNLAppTID";
inline constexpr char VNL_Key_EmulationMode[] = "VNLEMode";
inline constexpr char VNL_Key_Layers[] = "VNLLayers";
inline constexpr char VNL_Key_Groups[] = "VNLGroups";
inline constexpr char VNL_Key_Displays[] = "VNLDisplays";
inline constexpr char VNL_Key_UserName[] = "VNLUName";
inline constexpr char VNL_Key_Type[] = "VNLType";
inline constexpr char VNL_Key_Latched[] = "VNLLatch";
inline constexpr char VNL_Key_Action[] = "VNLAction";
inline constexpr char VNL_Key_ActionType[] = "VNLActnType";
inline constexpr char VNL_Key_OneTouchRecord[] = "VNLOneTchRcd";
inline constexpr char VNL_Key_ConnectViaEthernet[] = "VNLConViaEnet";
inline constexpr char VNL_Key_OneTouchDefault[] = "VNLOneTchDflt";
inline constexpr char VNL_Key_IPAddress[] = "VNLIPAdr";
inline constexpr char VNL_Key_EthernetPort[] = "VNLEnetPrt";
// Another unprefixed text, like Width, Mode and Proc.
inline constexpr char VNL_Key_ReverseRBButtons[] = "RvrsRBBtns";
inline constexpr char VNL_Key_LocalOff[] = "VNLLocOff";
inline constexpr char VNL_Key_HasOwnerKeyset[] = "VNLHasOwnerKS";
inline constexpr char VNL_Key_OwnerKeysetBundleID[] = "VNLOwnKSBID";
inline constexpr char VNL_Key_OwnerKeysetSignature[] = "VNLOwnKSSig";
inline constexpr char VNL_Key_SpecialMode[] = "VNLSpMode";
// VNLMode, VNLEMode, VNLSpMode, VNLMMode and the unprefixed Mode are five separate entries. None
// of them stands in for another.
inline constexpr char VNL_Key_Mode[] = "VNLMode";
inline constexpr char VNL_Key_Delay[] = "VNLDelay";
inline constexpr char VNL_Key_Repeat[] = "VNLRpt";
inline constexpr char VNL_Key_Sequence[] = "VNLKeySeq";
inline constexpr char VNL_Key_MultiSequence[] = "VNLSMultSeq";
inline constexpr char VNL_Key_Character[] = "VNLChar";
inline constexpr char VNL_Key_KeyCode[] = "VNLKCode";
inline constexpr char VNL_Key_Modifiers[] = "VNLMods";
inline constexpr char VNL_Key_Mouse_Op[] = "VNLMOp";
inline constexpr char VNL_Key_LocationType[] = "VNLLocType";
inline constexpr char VNL_Key_Location[] = "VNLLoc";
inline constexpr char VNL_Key_UsePartialWindowName[] = "VNLPartial";
inline constexpr char VNL_Key_WindowName[] = "VNLWName";
inline constexpr char VNL_Key_Joystick_Sensitivity[] = "VNLJoySens";
inline constexpr char VNL_Key_MIDIMode[] = "VNLMMode";
inline constexpr char VNL_Key_MIDIMessage[] = "VNLMMsg";
inline constexpr char VNL_Key_MIDIMessage2[] = "VNLMMsg2";
inline constexpr char VNL_Key_FaderResolution[] = "VNLFdrRes";
inline constexpr char VNL_Key_EmulatedGroupIndex[] = "VNLEmuGrpIdx";
inline constexpr char VNL_Key_EmulatedControlIndex[] = "VNLEmuCtlIdx";
inline constexpr char VNL_Key_JogSpeed[] = "VNLJogSpd";
inline constexpr char VNL_Key_Display_Text[] = "VNLDisplayTxt";
inline constexpr char VNL_Key_Display_TextON[] = "VNLDisplayTxtON";
inline constexpr char VNL_Key_ON_TextSame_As_OFF[] = "VNLONSame";
inline constexpr char VNL_Key_Display_Line_Count[] = "VNLDisplayLnCt";
inline constexpr char VNL_Key_Display_Chars_Per_Line[] = "VNLDisplayChPrLn";
inline constexpr char VNL_Key_DisplaySource[] = "VNLDisplaySrc";
inline constexpr char VNL_Key_IconIndex[] = "VNLIconIndex";
// The built-in command keys carry no prefix, so this "Mode" is not VNL_Key_Mode's "VNLMode".
inline constexpr char VNL_Key_BuiltInCommandMode[] = "Mode";
inline constexpr char VNL_Key_BuiltInCommandProc[] = "Proc";
inline constexpr char VNL_Key_FerruleStatus[] = "VNLFerruleStatus";
inline constexpr char VNL_Key_CobaltStatus[] = "VNLCobaltStatus";
inline constexpr char VNL_Key_LanternStatus[] = "VNLLanternStatus";
inline constexpr char VNL_Key_StandaloneKD[] = "VNLStandaloneKD";
// "VNLStandaloneKDW" is a prefix of "VNLStandaloneKDW2", as "VNLDisplayTxt" is of
// "VNLDisplayTxtON". Keys must match whole, or one entry would answer for the other.
inline constexpr char VNL_Key_StandaloneKDW[] = "VNLStandaloneKDW";
inline constexpr char VNL_Key_StandaloneKDW2[] = "VNLStandaloneKDW2";
inline constexpr char VNL_Key_StandaloneKy[] = "VNLStandaloneKy";
inline constexpr char VNL_Key_StandaloneZR[] = "VNLStandaloneZR";
inline constexpr char VNL_Key_ModifierFunction[] = "VNLModFunc";
// The name begins NL_ and must be used as spelled. Its text equals
// VNL_Key_MarigoldLCDButtonList's, so the two lists cannot sit side by side in one dictionary.
inline constexpr char NL_Key_TesselKyLCDButtonList[] = "VNLLCDBtnList";
inline constexpr char NL_Key_TesselKyLCDButtonDisplayList[] = "VNLLCDBtnDsplList";
inline constexpr char VNL_Key_MarigoldLCDButtonList[] = "VNLLCDBtnList";
inline constexpr char VNL_Key_MarigoldLCDButtonDisplayList[] = "VNLLCDBtnDsplList";
inline constexpr char VNL_Key_Prop_Value[] = "VNLPropVal";

}  // namespace vnl::common
