#pragma once
// What a log line may carry. Lines quote what peers, clients and files sent
// (names, texts, paths), and a line must never let such text start a line of
// its own, move the cursor of whoever reads the log on a terminal, or hide
// what follows: every byte that is not printable text is written as \xNN, a
// backslash as \\. Printable text is ASCII from space to tilde and well-formed
// UTF-8 other than the C1 controls and the line, paragraph and direction
// marks (U+2028, U+2029, U+202A to U+202E, U+2066 to U+2069), whose bytes are
// escaped each. Line breaks at either end of a line are layout, not content,
// and are left out.
//
// The log writes every line through this once, so no caller escapes on its own.

#include <string>
#include <string_view>

namespace vnl::log {

std::string escapedLine(std::string_view line);

}  // namespace vnl::log
