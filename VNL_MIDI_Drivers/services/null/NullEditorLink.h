#pragma once
// No ports to the configuration application or the agent: the editor is not
// in front, and nothing is sent.

#include "VNL_MIDI_Drivers/services/EditorLink.h"

class NullEditorLink final : public EditorLink {
  public:
    bool EditorInFront() const override { return false; }
    void ReportControl(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::int32_t) override {}
    bool SendToRelay(std::uint32_t, const std::uint8_t*, std::uint32_t) override { return false; }
    void SendRawData(std::uint32_t, const std::uint8_t*, std::uint32_t) override {}
};
