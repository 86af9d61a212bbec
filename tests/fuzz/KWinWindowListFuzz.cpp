// KWin's window list as the compositor tells it, record by record, into the
// list the workspace keeps: whatever the order and contents, the list stays
// within its bounds, the active window is one of its described windows, and
// every window resolves to an identity named by what it said.

#include "platform/kwin/PlasmaWindowList.h"
#include "platform/workspace/DesktopEntryIndex.h"
#include "platform/workspace/IdentityResolver.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::kwin::PlasmaWindowList;

// Reads four bytes, high byte first; since byte() gives 0 once the input is used up, a short tail
// is padded with zeros, e.g. the last bytes 01 02 give 0x01020000.
std::uint32_t word(vnl::fuzz::FuzzInput& input) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | input.byte();
    }
    return value;
}

// The order here fixes which first byte picks which record; a byte taken modulo Count is always
// below Count, so no byte selects Count itself.
enum Record : std::uint8_t {
    Add,
    Remove,
    AppId,
    ResourceName,
    Pid,
    State,
    Frame,
    Described,
    Title,
    Count
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    PlasmaWindowList list;
    // An index with no desktop entries leaves the resolver only the window's own hints, which is
    // why the identity is compared with the window's appId or resourceName below.
    const vnl::workspace::DesktopEntryIndex noEntries(std::vector<std::filesystem::path>{});
    while (!input.empty()) {
        const auto record = static_cast<Record>(input.byte() % Count);
        // Ids are kept below 16 so that records often land on the same window, e.g. a byte of 0x23
        // gives id 3.
        const PlasmaWindowList::Id id = input.byte() % 16;
        switch (record) {
            case Add:
                list.add(id);
                break;
            case Remove:
                list.remove(id);
                break;
            case AppId:
                // The length byte allows up to 255 bytes of text, fewer at the end of the input.
                list.setAppId(id, vnl::fuzz::asText(input.take(input.byte())));
                break;
            case ResourceName:
                list.setResourceName(id, vnl::fuzz::asText(input.take(input.byte())));
                break;
            case Pid:
                list.setPid(id, word(input));
                break;
            case State:
                list.setState(id, word(input));
                break;
            case Frame:
                // The two position words are cast to signed, so 0xFFFFFFFF arrives as -1.
                list.setFrame(id, static_cast<std::int32_t>(word(input)),
                              static_cast<std::int32_t>(word(input)), word(input), word(input));
                break;
            case Title:
                list.setTitle(id, vnl::fuzz::asText(input.take(input.byte())));
                break;
            case Described:
                list.setDescribed(id);
                break;
            case Count:
                break;
        }
        // The checks run after every record, so any state reached along the way must also hold
        // them.
        vnl::fuzz::require(list.size() <= PlasmaWindowList::kMaxWindows);
        const auto windows = list.windows();
        if (const auto* active = list.active()) {
            vnl::fuzz::require(active->described);
            vnl::fuzz::require((active->state & PlasmaWindowList::kActiveState) != 0);
        }
        for (const auto* window : windows) {
            vnl::fuzz::require(window->appId.size() <= PlasmaWindowList::kMaxTextBytes);
            vnl::fuzz::require(window->title.size() <= PlasmaWindowList::kMaxTextBytes);
            const auto identity = vnl::workspace::IdentityResolver(noEntries).resolve(
                PlasmaWindowList::hintsOf(*window));
            // appId names the window when it is set; an empty appId falls back to resourceName.
            const std::string& named = window->appId.empty() ? window->resourceName : window->appId;
            vnl::fuzz::require(identity.bundleId == named);
            vnl::fuzz::require(identity.pid == window->pid);
        }
    }
    return 0;
}
