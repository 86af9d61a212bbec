#pragma once
// Base of the key-sequence actions with one sequence per direction of movement
// (encoder, jog, shuttle, four-way). "VNLSMultSeq" holds one array of
// keystroke dictionaries per direction, in direction order; at most four are
// kept, and a direction without an entry has no sequence.

#include <array>
#include <optional>

#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverKeySequenceAction.h"

class VNL_DriverMultipleKeySequenceAction : public VNL_DriverKeySequenceAction {
  public:
    static constexpr std::uint32_t kMaxDirections = 4;

    VNL_DriverMultipleKeySequenceAction(const vnl::plist::Dict& dictionary,
                                        VNL_DriverControl* owningControl);

    const KeySequence* SequenceForAxis(ControlAxis axis, std::int32_t value) override;
    virtual std::uint32_t NumberOfDirections() const = 0;
    virtual std::uint32_t AxisAndValueToDirectionIndex(ControlAxis axis, std::int32_t value) = 0;

  protected:
    void CreateKeySequencesFromArchive(const vnl::plist::Array* directions);

  private:
    std::array<std::optional<KeySequence>, kMaxDirections> sequences_;
};
