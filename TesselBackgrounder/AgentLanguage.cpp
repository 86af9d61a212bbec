/*
 * Picks the interface language code from the locale and looks up localised window titles, opening
 * the language's strings on first use and dropping them when the code changes.
 */
#include "TesselBackgrounder/AgentLanguage.h"

#include <cstdlib>

namespace {

constexpr const char* kEnglish = "en";
// Searched in this order, as gettext does for messages.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

}  // namespace

std::string AgentLanguage::FromLocale() {
    for (const char* variable : kLocaleVariables) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        std::string_view locale(value);
        // The language is the part before any '_', '.' or '@': "de_DE.UTF-8" gives "de".
        std::string language(locale.substr(0, locale.find_first_of("_.@")));
        if (language == "C" || language == "POSIX" || !CLanguageSupport::IsLanguageCode(language))
            return kEnglish;
        return language;
    }
    return kEnglish;
}

void AgentLanguage::setCode(std::string code) {
    if (code == code_)
        return;
    code_ = std::move(code);
    // The old strings are dropped so the next lookup opens the new code's file; setting the same
    // code keeps them.
    strings_.reset();
}

std::optional<std::string> AgentLanguage::Localised(std::string_view english) {
    if (code_.empty())
        return std::string(english);
    if (!strings_)
        strings_ = std::make_unique<CLanguageSupport>(code_);
    return strings_->CopyStringForKey(english);
}
