#pragma once
// An action held by a display control: it supplies the text the display shows.

#include <cstdint>
#include <functional>
#include <string_view>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"

class VNL_Driver_Constants;
class UnitOutput;

class VNL_DriverDisplayAction : public VNL_DriverAction {
  public:
    using VNL_DriverAction::VNL_DriverAction;

    // Writes the text as a NUL-terminated string of at most size - 1
    // characters; returns the number of characters written. Size 0 writes
    // nothing.
    virtual std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) = 0;
    // The display control this action feeds.
    virtual VNL_DriverControl* GetDisplay();

  protected:
    // The GetDisplayText contract for a text the action holds.
    static std::uint32_t CopyDisplayText(std::string_view text, char* buffer, std::uint32_t size);
    // The owning display's services; none without a model.
    VNL_Driver_Constants* DriverConstants() const;
    UnitOutput* UnitOut() const;
    // Builds one message of at most `capacity` bytes for the owning display
    // (its group and index) and queues it for the unit; a builder that
    // refuses, or an action without display, sends nothing.
    using MessageBuilder =
        std::function<bool(VNL_Driver_Constants& constants, std::uint32_t group,
                           std::uint32_t index, std::uint8_t* buffer, std::uint32_t& length)>;
    void QueueMessageForUnit(std::uint32_t capacity, const MessageBuilder& build) const;
};
