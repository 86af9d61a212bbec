/*
 * Builds shortcut text: modifier names in kModifiers order, then the key name, joined by '+'.
 */
#include "app/model/KeystrokeText.h"

namespace vnl::app {

namespace {

constexpr char kJoin = '+';

bool isLowerAscii(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

std::string KeystrokeText::describe(const VNLKeystrokeElement& keystroke) {
    // A keystroke without a character gives an empty key, so only its modifiers are named.
    return describe(keystroke.character().value_or(""), keystroke.modifierFlags());
}

std::string KeystrokeText::describe(std::string_view key, std::uint64_t modifierFlags) {
    std::string text;
    // The order comes from kModifiers, not from flag values: Shift and Command flags give
    // "Ctrl+Shift".
    for (const Modifier& modifier : kModifiers) {
        if ((modifierFlags & modifier.flag) != 0) {
            if (!text.empty()) {
                text += kJoin;
            }
            text += modifier.name;
        }
    }
    if (!key.empty()) {
        if (!text.empty()) {
            text += kJoin;
        }
        text += keyName(key);
    }
    return text;
}

std::string KeystrokeText::keyName(std::string_view key) {
    std::string name(key);
    // Only a first byte from 'a' to 'z' is raised, so "a" gives "A" and "space" gives "Space"; a
    // non-ASCII first byte is left alone.
    if (!name.empty() && isLowerAscii(name.front())) {
        name.front() = static_cast<char>(name.front() - 'a' + 'A');
    }
    return name;
}

}  // namespace vnl::app
