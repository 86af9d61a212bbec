#pragma once
// Messages of the TesselKy (24-channel) unit: every button is a note off on
// channel 1 whose first data byte tells press from release.

#include <array>
#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

// Each button group of the unit sends its buttons on consecutive notes; the
// bank and F buttons' lamps are numbered as their notes.
struct TesselKyNoteRun {
    vnl::common::ControlGroup group;
    std::uint8_t firstNote;
    std::uint8_t buttons;
};

inline constexpr std::array<TesselKyNoteRun, 5> kTesselKyNoteRuns{{
    {vnl::common::ControlGroup::KyLCDButtons, 0, 24},
    {vnl::common::ControlGroup::KyBankButtons, 40, 10},
    {vnl::common::ControlGroup::KyFButtons, 50, 8},
    {vnl::common::ControlGroup::KyParameterButtons, 58, 5},
    {vnl::common::ControlGroup::KyActionButtons, 63, 4},
}};

// The run of a button group; none for a group that is not the unit's.
const TesselKyNoteRun* TesselKyNoteRunOf(vnl::common::ControlGroup group);

// Decodes one complete message. Bank offsets are the caller's. The stand-alone
// flag has no effect.
std::optional<ControlEvent> TesselKyMessageToControlAndValue(const std::uint8_t* bytes,
                                                             std::uint32_t length, bool standalone);

bool MessageIsTesselKyIDReply(const std::uint8_t* bytes, std::uint32_t length, float& version);

// An LCD-button command (F0 MFR 2D 04); the stand-alone flag has no effect.
bool MessageIsKyLCDButtonDisplayCommand(const std::uint8_t* bytes, std::uint32_t length,
                                        bool standalone);
// Such a command carrying screen data (byte 5 is 03).
bool MessageIsKyScreenData(const std::uint8_t* bytes, std::uint32_t length, bool standalone);
