#pragma once
// A control tied to one command of the built-in command list of a supported
// editing application: a keystroke the application knows (mode 0) or a
// numbered procedure the driver carries out (any other mode). The control kinds
// differ only in their type code (template below); the two display built-ins
// have classes of their own.

#include <optional>
#include <string>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLKeySequenceAction.h"

namespace vnl::app {

// The command an editor picked from the built-in command list.
struct VNLBuiltInCommand {
    std::int64_t commandGroupIndex = 0;
    std::int64_t commandIndex = 0;
    std::optional<std::string> commandGroupName;
    std::optional<std::string> commandName;
    std::int64_t mode = 0;
    std::int64_t procedure = 0;
    std::int64_t keyCode = 0;
    std::uint64_t modifiers = 0;
};

class VNLBuiltInAction : public VNLKeySequenceAction {
  public:
    std::optional<std::string_view> editorTabID() const override { return EditorTab::BuiltIn; }
    // "Built In- <group name>: <command name>".
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;

    std::int64_t commandGroupIndex() const { return commandGroupIndex_; }
    void setCommandGroupIndex(std::int64_t index) { commandGroupIndex_ = index; }
    std::int64_t commandIndex() const { return commandIndex_; }
    void setCommandIndex(std::int64_t index) { commandIndex_ = index; }
    std::int64_t mode() const { return mode_; }
    void setMode(std::int64_t mode) { mode_ = mode; }
    std::int64_t procedure() const { return procedure_; }
    void setProcedure(std::int64_t procedure) { procedure_ = procedure; }
    const std::optional<std::string>& commandGroupName() const { return commandGroupName_; }
    void setCommandGroupName(std::optional<std::string> name) {
        commandGroupName_ = std::move(name);
    }
    const std::optional<std::string>& commandName() const { return commandName_; }
    void setCommandName(std::optional<std::string> name) { commandName_ = std::move(name); }
    const VNLKeystrokeList& sequence() const { return sequence_; }
    VNLKeystrokeList& sequence() { return sequence_; }

  protected:
    explicit VNLBuiltInAction(VNLControl* control) : VNLKeySequenceAction(control, 0, false) {}
    // The command's one keystroke (no character) becomes the sequence.
    VNLBuiltInAction(VNLControl* control, std::uint64_t delay, bool repeat,
                     const VNLBuiltInCommand& command);
    VNLBuiltInAction(const VNLArchiveReader& archive, VNLControl* control);

  private:
    std::int64_t commandGroupIndex_ = 0;
    std::int64_t commandIndex_ = 0;
    std::int64_t mode_ = 0;
    std::int64_t procedure_ = 0;
    std::optional<std::string> commandGroupName_;
    std::optional<std::string> commandName_;
    VNLKeystrokeList sequence_;
};

template <std::int64_t Code>
class VNLBuiltInActionKind final : public VNLBuiltInAction {
  public:
    VNLBuiltInActionKind(VNLControl* control, std::uint64_t delay, bool repeat,
                         const VNLBuiltInCommand& command)
        : VNLBuiltInAction(control, delay, repeat, command) {}
    VNLBuiltInActionKind(const VNLArchiveReader& archive, VNLControl* control)
        : VNLBuiltInAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLBuiltInActionKind>(*this);
    }
    std::int64_t actionType() const override { return Code; }
};

using VNLButtonBuiltInAction = VNLBuiltInActionKind<ActionType::ButtonBuiltIn>;
using VNLEncoderBuiltInAction = VNLBuiltInActionKind<ActionType::EncoderBuiltIn>;
using VNL4WayBuiltInAction = VNLBuiltInActionKind<ActionType::FourWayBuiltIn>;
using VNLShuttleBuiltInAction = VNLBuiltInActionKind<ActionType::ShuttleBuiltIn>;
using VNLJogBuiltInAction = VNLBuiltInActionKind<ActionType::JogBuiltIn>;

}  // namespace vnl::app
