/*
 * Writes the input trace. Each public method returns at once unless the trace is on, then builds
 * its text from the event, the model's selected keyset and layer, and the control's action. Line
 * rate-limits through the site limiter and first reports how many lines were held back. The
 * default constructor reads the environment variable once.
 */
#include "VNL_MIDI_Drivers/core/driver/input/InputTrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/log/Log.h"

namespace {

// A control action's type carries the kind of action in its low byte (the
// rest says which kind of control it serves); display actions (what a display
// shows) have a bit of their own.
constexpr std::uint32_t kActionKindMask = 0xFF;
// Checked before the low byte, so a display action is named "display" whatever its kind byte, and
// it never counts as posting events.
constexpr std::uint32_t kDisplayActionBit = 0x100000;

struct ActionKindName {
    std::uint32_t kind;
    const char* name;
};
// 0x04 and 0x09 share the name "MIDI"; a low byte not listed here is named "unknown".
constexpr ActionKindName kActionKinds[] = {
    {0x02, "key sequence"}, {0x03, "mouse"},     {0x04, "MIDI"},
    {0x05, "special"},      {0x06, "emulation"}, {0x08, "built-in command"},
    {0x09, "MIDI"},  // the 8-bit fader's
};

// The kinds whose whole work is synthetic keys or mouse events.
constexpr std::uint32_t kKeySequenceKind = 0x02;
constexpr std::uint32_t kMouseKind = 0x03;

bool PostsEvents(std::uint32_t actionType) {
    const std::uint32_t kind = actionType & kActionKindMask;
    // Example: type 0x102 (kind 0x02) posts events; 0x100102 has the display bit set and does not.
    return (actionType & kDisplayActionBit) == 0 && (kind == kKeySequenceKind || kind == kMouseKind);
}

std::string HexBytes(const std::uint8_t* bytes, std::uint32_t length) {
    std::string shown;
    char hex[4];
    // Shows at most kShownBytes bytes, each as a space and two hex digits; the four-byte buffer
    // holds those three characters and the terminator.
    for (std::uint32_t i = 0; i < std::min(length, InputTrace::kShownBytes); ++i) {
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        shown += hex;
    }
    if (length > InputTrace::kShownBytes) {
        // An ellipsis marks bytes left out, so a 20-byte message shows its first 16 and then the
        // ellipsis.
        shown += " \u2026";
    }
    return shown;
}

// Where the selected layer is, as the configuration application names it.
std::string KeysetAndLayer(const VNL_DriverModelData& model) {
    const VNL_DriverKeyset* keyset = model.SelectedKeyset();
    // The model counts layers from 0 and the line shows them from 1; with no selected keyset the
    // quoted name is empty.
    return "keyset \"" + (keyset ? keyset->Name() : std::string()) + "\" layer " +
           std::to_string(model.SelectedLayerIndex() + 1);
}

}  // namespace

InputTrace::InputTrace()
    : InputTrace([] {
          const char* value = std::getenv(kEnvironmentVariable);
          // Only a value whose first character is '1' turns the trace on; an unset variable or any
          // other value leaves it off.
          return value != nullptr && value[0] == '1';
      }()) {}

const char* InputTrace::ActionKind(std::uint32_t actionType) {
    if (actionType & kDisplayActionBit) {
        return "display";
    }
    for (const ActionKindName& kind : kActionKinds) {
        if (kind.kind == (actionType & kActionKindMask)) {
            return kind.name;
        }
    }
    return "unknown";
}

void InputTrace::Decoded(const char* unit, const ControlEvent& event,
                         const VNL_DriverModelData* model) {
    if (!on_) {
        return;
    }
    const VNL_DriverControl* control =
        model ? model->ControlAt(vnl::common::Index(event.group), event.control) : nullptr;
    const std::string name = control ? std::string(control->Name()) : std::string();
    char axis[32] = "";
    if (event.group == vnl::common::ControlGroup::Trackballs) {
        // Only trackball events get an axis suffix; for other groups it stays empty.
        std::snprintf(axis, sizeof axis, " axis %u", AxisNumber(event.axis));
    }
    Line("input: %s: %s%s(group %u control %u) value %d%s", unit, name.c_str(),
         name.empty() ? "" : " ", static_cast<unsigned>(vnl::common::Index(event.group)),
         event.control, event.value, axis);
}

void InputTrace::IdentityReply(const std::uint8_t* bytes, std::uint32_t length) {
    if (on_) {
        Line("input: the unit's identity reply:%s", HexBytes(bytes, length).c_str());
    }
}

void InputTrace::Unrecognised(const std::uint8_t* bytes, std::uint32_t length) {
    if (on_) {
        Line("input: %u byte(s) not recognised as a control:%s", length,
             HexBytes(bytes, length).c_str());
    }
}

void InputTrace::ToEditor() {
    if (on_) {
        Line("input: sent to the configuration application (edit mode)");
    }
}

void InputTrace::NoControl(const VNL_DriverModelData& model) {
    if (on_) {
        Line("input: %s has no such control; nothing runs", KeysetAndLayer(model).c_str());
    }
}

void InputTrace::Runs(const VNL_DriverModelData& model, const VNL_DriverControl& control,
                      bool eventsGoNowhere, std::uint64_t undelivered) {
    if (!on_) {
        return;
    }
    const std::string where = KeysetAndLayer(model);
    const std::string name(control.Name());
    const VNL_DriverAction* action = control.Action();
    // The order decides the wording: a session that can post no events is reported before a count
    // of undelivered events. Both apply only to key-sequence and mouse actions, and every other
    // action is said to run.
    if (action && eventsGoNowhere && PostsEvents(action->ActionType())) {
        Line("input: %s: %s's %s action (type 0x%X) reaches no application: this session "
             "gives no way to type or click (the log's \"desktop:\" and \"events:\" lines say "
             "why)",
             where.c_str(), name.c_str(), ActionKind(action->ActionType()), action->ActionType());
    } else if (action && undelivered > 0 && PostsEvents(action->ActionType())) {
        Line("input: %s: %s's %s action (type 0x%X) reaches no application: %llu of its events "
             "were dropped or went to XWayland with no X window in front",
             where.c_str(), name.c_str(), ActionKind(action->ActionType()), action->ActionType(),
             static_cast<unsigned long long>(undelivered));
    } else if (action) {
        Line("input: %s: %s runs its %s action (type 0x%X)", where.c_str(), name.c_str(),
             ActionKind(action->ActionType()), action->ActionType());
    } else {
        Line("input: %s: %s has no action", where.c_str(), name.c_str());
    }
}

void InputTrace::Line(const char* format, ...) {
    const auto held = limit_.admit();
    if (!held) {
        return;
    }
    // A positive count means earlier lines were held back; that count is logged before this line.
    if (*held > 0) {
        vnl::log::info("input: \u2026 %llu trace lines suppressed",
                       static_cast<unsigned long long>(*held));
    }
    // vsnprintf cuts a longer line to 511 characters.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    vnl::log::info("%s", line);
}
