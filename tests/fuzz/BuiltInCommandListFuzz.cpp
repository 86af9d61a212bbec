// The built-in command list as anyone who can write into the support folder
// may write it: whatever the document, reading it leaves out what does not
// fit, and the lists per control kind hold only commands of that kind and
// separators without commands.

#include <string>

#include "app/model/BuiltInCommandList.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vnl::app::BuiltInCommandList;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* application : {"com.apple.FinalCut", "app"}) {
        const BuiltInCommandList list(text, application);
        for (const char* usage :
             {"button", "encoder", "trackball", "ring", "wheel", "lcd", "led"}) {
            for (const auto& group : list.groupsFor(usage)) {
                vnl::fuzz::require(!group.isSeparator() ||
                                   group.name == BuiltInCommandList::kSeparatorName);
                for (const auto& command : group.commands) {
                    vnl::fuzz::require(command.usage == usage);
                    vnl::fuzz::require(command.mode != 0 || command.procedure == 0);
                    vnl::fuzz::require(command.name.size() <= size);
                }
            }
        }
    }
    return 0;
}
