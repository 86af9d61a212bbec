#pragma once
// How often a piece of text occurs in a longer one (log lines a test
// captured), overlapping occurrences included.

#include <cstddef>
#include <string>

namespace vnl::test_support {

inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace vnl::test_support
