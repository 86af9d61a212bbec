#pragma once
// What one owner's limited lines (platform/log SiteLimiter given the owner's
// name) say was logged: the lines written that match a pattern, and those
// its limit held back and counted ("<owner>: … N similar lines
// suppressed"), read from captured log text or a log file. A line quoted in
// a count line ("the last: "…"") is not counted again.

#include <cstdint>
#include <iterator>
#include <regex>
#include <string>

namespace vnl::test_support {

// owner is taken literally; written is a regular expression for what
// follows "<owner>: " in a line written.
inline std::uint64_t LimitedLinesTold(const std::string& log, const std::string& owner,
                                      const std::string& written) {
    const std::string name = std::regex_replace(owner, std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                R"(\$&)");
    const std::regex line(R"((^|[^"]))" + name + ": (" + written + ")");
    const std::regex held(name + ": \u2026 (\\d+) similar lines suppressed");
    std::uint64_t told = static_cast<std::uint64_t>(
        std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()));
    for (std::sregex_iterator it(log.begin(), log.end(), held), end; it != end; ++it)
        told += std::stoull((*it)[1].str());
    return told;
}

}  // namespace vnl::test_support
