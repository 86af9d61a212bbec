#pragma once
// Base of every control action and display function.
//
// Actions are values: a control holds its own copy, and an edit makes a new
// action that replaces the control's copy. clone() gives a copy of the same
// kind with every field and no owning control: a copy never points at the
// control its source belonged to. The holder records itself as owner when it
// takes the copy (VNLControl::setAction).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/VNLArchiveReader.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class VNLControl;

class VNLAction {
  public:
    virtual ~VNLAction() = default;
    VNLAction& operator=(const VNLAction&) = delete;

    virtual std::unique_ptr<VNLAction> clone() const = 0;

    // The type code of the shared table (VNLActionTypes.h); 0 for the bases.
    virtual std::int64_t actionType() const { return 0; }
    // The low 8 bits of the type code.
    std::int64_t actionKind() const { return actionType() & 0xFF; }
    // The inspector tab that edits this kind; none (and a log line) for the
    // bases and placeholders, which the inspector never asks.
    virtual std::optional<std::string_view> editorTabID() const;
    // One line for the inspector and the keyset summary; none in the base.
    virtual std::optional<std::string> actionDescriptor() const { return std::nullopt; }
    // What a display shows for a display function; none for control actions.
    virtual std::optional<std::string> text() const { return std::nullopt; }

    // Writes "VNLActnType" first; each kind then adds its keys.
    virtual void writeTo(plist::Dict& dict) const;

    VNLControl* owningControl() const { return owningControl_; }
    // Attaches the action to a control; some display functions fit themselves
    // to the new display (text width, source controls, emulated geometry).
    virtual void setOwningControl(VNLControl* control) { owningControl_ = control; }
    // Records the holder without fitting: a stored action keeps the fields it
    // was given (an archived text stays whole until it is edited again).
    void recordOwningControl(VNLControl* control) { owningControl_ = control; }

  protected:
    VNLAction() = default;
    explicit VNLAction(VNLControl* control) : owningControl_(control) {}
    VNLAction(const VNLArchiveReader& archive, VNLControl* control);
    VNLAction(const VNLAction&) {}

  private:
    VNLControl* owningControl_ = nullptr;
};

}  // namespace vnl::app
