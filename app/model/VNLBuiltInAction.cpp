/*
 * A key sequence action that also records the chosen built-in command: group and command indices,
 * mode, procedure and optional names. Built from a command, it starts with that command's
 * keystroke. Read from an archive, it takes the archived sequence instead.
 */
#include "app/model/VNLBuiltInAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLBuiltInAction::VNLBuiltInAction(VNLControl* control, std::uint64_t delay, bool repeat,
                                   const VNLBuiltInCommand& command)
    : VNLKeySequenceAction(control, delay, repeat),
      commandGroupIndex_(command.commandGroupIndex),
      commandIndex_(command.commandIndex),
      mode_(command.mode),
      procedure_(command.procedure),
      commandGroupName_(command.commandGroupName),
      commandName_(command.commandName) {
    // The new sequence holds one keystroke: the command's key code with its modifiers.
    addKeystroke(std::nullopt, command.keyCode, command.modifiers, sequence_);
}

// The four numeric fields are Required and fall back to 0 with a log line. The two names are
// Optional, so their absence is silent and writeTo omits them.
VNLBuiltInAction::VNLBuiltInAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLKeySequenceAction(archive, control),
      commandGroupIndex_(archive.int32(VNL_Key_CommandGroupIndex, Need::Required).value_or(0)),
      commandIndex_(archive.int32(VNL_Key_CommandIndex, Need::Required).value_or(0)),
      mode_(archive.int32(VNL_Key_BuiltInCommandMode, Need::Required).value_or(0)),
      procedure_(archive.int32(VNL_Key_BuiltInCommandProc, Need::Required).value_or(0)),
      commandGroupName_(archive.string(VNL_Key_CommandGroupName)),
      commandName_(archive.string(VNL_Key_CommandName)) {
    // A missing or non-array sequence logs a line and leaves sequence_ untouched by this
    // constructor.
    if (const plist::Array* keys = archive.array(VNL_Key_Sequence, Need::Required)) {
        sequence_ = unarchiveKeySequence(*keys);
    }
}

std::optional<std::string> VNLBuiltInAction::actionDescriptor() const {
    // An absent name reads as empty. For example, a command name of "Play" with no group name
    // gives "Built In- : Play".
    return "Built In- " + commandGroupName_.value_or("") + ": " + commandName_.value_or("");
}

void VNLBuiltInAction::writeTo(plist::Dict& dict) const {
    VNLKeySequenceAction::writeTo(dict);
    put(dict, VNL_Key_Sequence, archiveKeySequence(sequence_));
    put(dict, VNL_Key_CommandGroupIndex, plist::Value(commandGroupIndex_));
    put(dict, VNL_Key_CommandIndex, plist::Value(commandIndex_));
    if (commandGroupName_)
        put(dict, VNL_Key_CommandGroupName, *commandGroupName_);
    if (commandName_)
        put(dict, VNL_Key_CommandName, *commandName_);
    put(dict, VNL_Key_BuiltInCommandMode, plist::Value(mode_));
    put(dict, VNL_Key_BuiltInCommandProc, plist::Value(procedure_));
}

}  // namespace vnl::app
