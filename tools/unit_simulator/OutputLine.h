#pragma once
// Every line the simulator prints. Under scripts/run (VNL_LOG_TO_STDERR=1)
// each carries the timestamp, name and pid that the suite's other logs carry,
// so that its log reads beside theirs; scripts/unit reads it either way.

#include <cstdio>
#include <string_view>

namespace vnl::tools {

// One whole line to standard output; safe from several threads.
void printLine(std::string_view line);

// A line to standard error that names the simulator (in the stamp, or in
// front where there is none).
void printError(std::string_view line);

}  // namespace vnl::tools
