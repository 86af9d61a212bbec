#pragma once
// The agent's user-interface language: its code, told to the driver once,
// and the localised window titles of that language, read from the language
// file once per code.

#include <memory>
#include <string>
#include <string_view>

#include "VNLCommon/CLanguageSupport.h"

class AgentLanguage {
  public:
    // The language of the user's locale (LC_ALL, LC_MESSAGES, LANG): "de" for
    // de_DE.UTF-8; "en" for the C and POSIX locales and anything unusable.
    static std::string FromLocale();

    void setCode(std::string code);
    // Empty until set.
    const std::string& code() const { return code_; }

    // The localised title for an English one: the title itself while the
    // language has no file, nothing when the file lacks it.
    std::optional<std::string> Localised(std::string_view english);

  private:
    std::string code_;
    std::unique_ptr<CLanguageSupport> strings_;
};
