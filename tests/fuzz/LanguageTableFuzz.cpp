// The interface language and its strings as the agent reads them: a language
// code (from the environment) of the length the first byte gives, and the
// rest as the code's table in the support folder. A code that is no plain
// code must never become part of a file name.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "VNLCommon/CLanguageSupport.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr std::size_t kLongestCode = 24;

// A support folder of this process's own, removed when it ends.
class PrivateDataHome {
  public:
    PrivateDataHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vnl-fuzz-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        vnl::fuzz::require(!root_.empty());
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
        std::filesystem::create_directories(CLanguageSupport::SupportFolder());
    }
    ~PrivateDataHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    void write(const std::string& code, std::span<const std::uint8_t> table) const {
        std::ofstream(CLanguageSupport::SupportFolder() + code + ".plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(table.data()),
                   static_cast<std::streamsize>(table.size()));
    }

  private:
    std::filesystem::path root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PrivateDataHome home;
    vnl::fuzz::FuzzInput input(data, size);
    const std::string code(vnl::fuzz::asText(input.take(input.byte() % kLongestCode)));
    const auto table = input.rest();
    if (CLanguageSupport::IsLanguageCode(code)) {
        home.write(code, table);
    }
    const CLanguageSupport strings(code);
    vnl::fuzz::require(!strings.hasTable() || CLanguageSupport::IsLanguageCode(code));
    for (const char* title : {"Viewer", "Timeline", "Inspector", ""}) {
        strings.CopyStringForKey(title);
    }
    return 0;
}
