/*
 * Tests CLanguageSupport lookups against property-list files that the fixture writes under a
 * private XDG_DATA_HOME. With a readable dictionary file for the code, a key gives its string or
 * nothing; without one, or with a file that is not a dictionary, the key comes back unchanged.
 * Codes shaped like paths never reach a file.
 */
#include "VNLCommon/CLanguageSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

class CLanguageSupportTest : public ::testing::Test {
  protected:
    CLanguageSupportTest() {
        // A directory named after the process id keeps parallel test processes apart;
        // XDG_DATA_HOME is pointed at it, overwriting any earlier value, before any
        // CLanguageSupport is built.
        dataHome_ =
            std::filesystem::temp_directory_path() / ("vnl-language-" + std::to_string(getpid()));
        std::filesystem::create_directories(dataHome_ / "Varnel");
        setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    }
    ~CLanguageSupportTest() override { std::filesystem::remove_all(dataHome_); }

    void write(const std::filesystem::path& name, const std::string& body) {
        std::ofstream(dataHome_ / name) << body;
    }

    std::filesystem::path dataHome_;
};

constexpr const char* kGerman =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>Viewer</key><string>Anzeige</string><key>Count</key><integer>3</integer>"
    "</dict></plist>\n";

TEST_F(CLanguageSupportTest, TranslatesWithAFileAndEchoesWithout) {
    write("Varnel/de.plist", kGerman);
    CLanguageSupport german("de");
    EXPECT_EQ(german.CopyStringForKey("Viewer"), "Anzeige");
    // With a file present, a missing key and a key holding an integer both give nullopt rather
    // than the key itself.
    EXPECT_EQ(german.CopyStringForKey("Timeline"), std::nullopt);
    EXPECT_EQ(german.CopyStringForKey("Count"), std::nullopt);

    CLanguageSupport french("fr");
    EXPECT_EQ(french.CopyStringForKey("Viewer"), "Viewer");
    write("Varnel/it.plist", "<plist><array/></plist>");
    EXPECT_EQ(CLanguageSupport("it").CopyStringForKey("Viewer"), "Viewer");
    write("Varnel/es.plist", "not a property list");
    EXPECT_EQ(CLanguageSupport("es").CopyStringForKey("Viewer"), "Viewer");
}

TEST_F(CLanguageSupportTest, ACodeThatIsNoCodeNeverNamesAFile) {
    // This German file outside Varnel would translate if a code could climb out of that directory,
    // so every code in the first loop must echo the key instead.
    write("secret.plist", kGerman);
    write("Varnel/de.plist", kGerman);
    for (const char* code : {"../secret", "de/../de", "", ".", "de.plist", "a-very-long-code-x"})
        EXPECT_EQ(CLanguageSupport(code).CopyStringForKey("Viewer"), "Viewer") << code;
    for (const char* code : {"de", "pt-BR", "zh_Hans", "en"})
        EXPECT_TRUE(CLanguageSupport::IsLanguageCode(code)) << code;
}

}  // namespace
