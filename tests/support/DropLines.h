#pragma once
// What one place's drop lines (platform/log DropReport) say was dropped: the
// figures of its lines added up (the first line's, each "more", and what the
// closing line says no line told before), read from captured log text.

#include <cstdint>
#include <regex>
#include <string>

namespace vnl::test_support {

// subject as the place names itself ("relay 'daw-'"), unit as its lines
// count ("byte(s) for the unit"), verb and episode as its lines say what
// became of them ("dropped", "drops"); all are taken literally.
inline std::uint64_t CountedAsLogged(const std::string& log, const std::string& subject,
                                     const std::string& unit, const std::string& verb,
                                     const std::string& episode) {
    const auto literal = [](const std::string& text) {
        return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    };
    const std::regex line(literal(subject) + R"(: (?:(\d+) (?:more )?)" + literal(unit) + " " +
                          literal(verb) + "|" + literal(episode) +
                          R"( stopped .* \((\d+) since the last line[:)]))");
    std::uint64_t sum = 0;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        sum += std::stoull((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return sum;
}

inline std::uint64_t DroppedAsLogged(const std::string& log, const std::string& subject,
                                     const std::string& unit) {
    return CountedAsLogged(log, subject, unit, "dropped", "drops");
}

}  // namespace vnl::test_support
