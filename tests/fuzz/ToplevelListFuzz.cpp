// A compositor's window list as it arrives, event by event: windows come and
// go, name themselves, are activated and apply their changes in any order a
// compositor (or a broken one) sends. Whatever comes, the list keeps its
// bounds, and the front application is one it holds.

#include <algorithm>
#include <string>

#include "platform/wayland/ToplevelList.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::wayland::ToplevelList;

enum Event : std::uint8_t { Add, AppId, Activated, Done, Closed, Flood, kEvents };

constexpr std::size_t kMaxAppIdPiece = 1200;
constexpr std::uint8_t kFewIds = 8;
// Enough windows at once to reach the list's limit.
constexpr std::size_t kFloodSize = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    ToplevelList list;
    ToplevelList::Id nextFlood = 1000;
    while (!input.empty()) {
        const auto event = static_cast<Event>(input.byte() % kEvents);
        const ToplevelList::Id id = input.byte() % kFewIds;
        switch (event) {
            case Add:
                list.add(id);
                break;
            case AppId: {
                const std::size_t length = input.byte() * (kMaxAppIdPiece / 255);
                list.setAppId(id, vnl::fuzz::asText(input.take(length)));
                break;
            }
            case Activated:
                list.setActivated(id, (input.byte() & 1) != 0);
                break;
            case Done:
                list.done(id);
                break;
            case Closed:
                list.closed(id);
                break;
            case Flood:
                for (std::size_t i = 0; i < kFloodSize; ++i) {
                    list.add(nextFlood++);
                }
                break;
            case kEvents:
                break;
        }
        const std::string active = list.activeAppId();
        vnl::fuzz::require(active.size() <= ToplevelList::kMaxAppIdBytes);
        const auto ids = list.appIds();
        vnl::fuzz::require(ids.size() <= ToplevelList::kMaxToplevels);
        vnl::fuzz::require(active.empty() || std::ranges::find(ids, active) != ids.end());
        for (const std::string& appId : ids) {
            vnl::fuzz::require(!appId.empty() && appId.size() <= ToplevelList::kMaxAppIdBytes);
            vnl::fuzz::require(std::ranges::count(ids, appId) == 1);
        }
    }
    return 0;
}
