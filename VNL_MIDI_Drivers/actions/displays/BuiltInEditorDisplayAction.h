#pragma once
// A display action that shows what the agent observes in the video editor:
// it keeps the last text that arrived (at most 63 characters) and shows its
// initial text until the first. Only an action with its class's procedure
// number ("Proc") joins its model's registry for that value; any other keeps
// its initial text for ever.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"

class EditorDisplayRegistry;
class VNL_DriverModelData;

class BuiltInEditorDisplayAction : public VNL_DriverDisplayAction {
  public:
    static constexpr std::size_t kMaxTextLength = 63;

    ~BuiltInEditorDisplayAction() override;

    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;
    // Keeps the first 63 characters.
    void SetDisplayText(std::string_view text);
    const std::string& Text() const { return text_; }
    std::uint32_t ProcedureNumber() const { return procedure_; }

  protected:
    using RegistryOf = EditorDisplayRegistry& (*)(VNL_DriverModelData& model);

    BuiltInEditorDisplayAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl,
                               std::string_view initialText, std::uint32_t registeringProcedure,
                               RegistryOf registryOf);

  private:
    std::uint32_t procedure_;
    std::string text_;
    EditorDisplayRegistry* registry_ = nullptr;
};
