/*
 * Writes trace lines for the input road. Each public method writes only if the trace was switched
 * on at construction. Line passes every line through a per-site limiter before logging, and the
 * first line admitted after some were held back is preceded by their count.
 */
#include "VNL_MIDI_Drivers/core/InputTrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControl.h"
#include "platform/log/Log.h"

// The default constructor reads the environment once. Only a value whose first character is '1'
// turns the trace on, so "1" and "10" do but "true" does not.
InputTrace::InputTrace() : InputTrace([] {
    const char* value = std::getenv(kEnvironmentVariable);
    return value != nullptr && value[0] == '1';
}()) {}

void InputTrace::Decoded(const ControlEvent& event) {
    if (on_) {
        Line("input: group %u control %u value %d axis %u",
             static_cast<unsigned>(vnl::common::Index(event.group)), event.control, event.value,
             event.axis);
    }
}

void InputTrace::Unrecognised(const std::uint8_t* bytes, std::uint32_t length) {
    if (!on_) {
        return;
    }
    std::string shown;
    char hex[4];
    // Only the first kShownBytes bytes are printed. A 20-byte message shows 16 hex bytes followed
    // by an ellipsis. Each hex chunk is a space, two digits and the terminator, which fills hex[4]
    // exactly.
    for (std::uint32_t i = 0; i < std::min(length, kShownBytes); ++i) {
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        shown += hex;
    }
    Line("input: %u byte(s) not recognised as a control:%s%s", length, shown.c_str(),
         length > kShownBytes ? " \u2026" : "");
}

void InputTrace::ToEditor() {
    if (on_) {
        Line("input: sent to the configuration application (edit mode)");
    }
}

void InputTrace::NoControl() {
    if (on_) {
        Line("input: no such control in the selected layer; nothing runs");
    }
}

void InputTrace::Runs(const VNL_DriverControl& control) {
    if (!on_) {
        return;
    }
    if (const VNL_DriverAction* action = control.Action()) {
        Line("input: control type %u runs its action of type %u", control.ControlType(),
             action->ActionType());
    } else {
        Line("input: control type %u has no action", control.ControlType());
    }
}

void InputTrace::Line(const char* format, ...) {
    // As used here, an empty result drops the line, and a positive count is logged as the number
    // of lines suppressed before this one.
    const auto held = limit_.admit();
    if (!held) {
        return;
    }
    if (*held > 0) {
        vnl::log::info("input: \u2026 %llu trace lines suppressed",
                       static_cast<unsigned long long>(*held));
    }
    // A formatted line longer than 511 characters is cut short by vsnprintf.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    vnl::log::info("%s", line);
}
