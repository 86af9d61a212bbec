/*
 * Makes the colour-board calculator on first request, passing the context and this record, and
 * returns that same instance on every later call.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/BuiltInProcedureRecord.h"

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"

BuiltInProcedureRecord::BuiltInProcedureRecord(DriverContext& context) : context_(context) {}

BuiltInProcedureRecord::~BuiltInProcedureRecord() = default;

VNL_Driver_FCPX_ColorBoardPointCalculator& BuiltInProcedureRecord::ColorBoardCalculator() {
    if (!colorBoard_) {
        colorBoard_ = std::make_unique<VNL_Driver_FCPX_ColorBoardPointCalculator>(context_, *this);
    }
    return *colorBoard_;
}
