#include "platform/gnome/EnabledExtensionList.h"

namespace vnl::gnome {
namespace {

constexpr std::string_view kEmpty = "[]";
constexpr std::string_view kSeparator = ", ";

std::string quoted(std::string_view uuid) {
    return "'" + std::string(uuid) + "'";
}

}  // namespace

bool EnabledExtensionList::names(std::string_view list, std::string_view uuid) {
    return list.find(quoted(uuid)) != std::string_view::npos;
}

std::string EnabledExtensionList::with(std::string_view list, std::string_view uuid) {
    if (names(list, uuid) || !list.ends_with("]")) {
        return std::string(list);
    }
    if (list.ends_with(kEmpty)) {
        return "[" + quoted(uuid) + "]";
    }
    return std::string(list.substr(0, list.size() - 1)) + std::string(kSeparator) +
           quoted(uuid) + "]";
}

// Each erase shortens the text, so the loop ends, also where an erase joins
// two pieces into a new mention.
std::string EnabledExtensionList::without(std::string_view list, std::string_view uuid) {
    std::string left(list);
    const std::string entry = quoted(uuid);
    for (std::size_t at = left.find(entry); at != std::string::npos; at = left.find(entry)) {
        if (left.compare(at + entry.size(), kSeparator.size(), kSeparator) == 0) {
            left.erase(at, entry.size() + kSeparator.size());
        } else if (at >= kSeparator.size() &&
                   left.compare(at - kSeparator.size(), kSeparator.size(), kSeparator) == 0) {
            left.erase(at - kSeparator.size(), entry.size() + kSeparator.size());
        } else {
            left.erase(at, entry.size());
        }
    }
    return left;
}

}  // namespace vnl::gnome
