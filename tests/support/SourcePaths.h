#pragma once
// Where a test finds the source tree (fixtures, references) and the build
// tree (what it writes for a person to look at); CTest sets both.

#include <cstdlib>
#include <string>

namespace vnl::test_support {

inline std::string sourcePath(const std::string& relative) {
    const char* root = std::getenv("VNL_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

inline std::string binaryPath(const std::string& relative) {
    const char* root = std::getenv("VNL_BINARY_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

}  // namespace vnl::test_support
