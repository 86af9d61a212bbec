// GNOME's lists of extensions as gsettings prints them: entries are read
// whole, so one that merely contains our extension's name is not ours and
// keeps its value when ours comes and goes; text that is no list is left
// alone.

#include <gtest/gtest.h>

#include <string>

#include "platform/gnome/EnabledExtensionList.h"

namespace vnl::gnome {
namespace enabled_extension_list_test {

constexpr const char* kOurs = "tessel-front-window@varnel.com";

TEST(EnabledExtensionListTest, OnlyAnEntryOfExactlyOurNameIsOurs) {
    struct Case {
        const char* list;
        bool names;
        const char* without;
    };
    const Case cases[] = {
        {"['a@x.org', 'tessel-front-window@varnel.com', 'b@y.org']", true,
         "['a@x.org', 'b@y.org']"},
        // An entry with quotes in it, as gsettings prints it.
        {R"(["x'tessel-front-window@varnel.com'"])", false, R"(["x'tessel-front-window@varnel.com'"])"},
        {R"(["x'tessel-front-window@varnel.com'", 'tessel-front-window@varnel.com'])", true,
         R"(["x'tessel-front-window@varnel.com'"])"},
        {R"(['tessel-front-window@varnel.com\'', 'a\\b'])", false,
         R"(['tessel-front-window@varnel.com\'', 'a\\b'])"},
        {R"(['tessel\u002dfront-window@varnel.com'])", true, "@as []"},
        {"['tessel-front-window@varnel.com', 'tessel-front-window@varnel.com']", true, "@as []"},
        {"@as []", false, "@as []"},
        // No list: left as it is.
        {"['tessel-front-window@varnel.com'", false, "['tessel-front-window@varnel.com'"},
        {"tessel-front-window@varnel.com", false, "tessel-front-window@varnel.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(EnabledExtensionList::names(c.list, kOurs), c.names);
        EXPECT_EQ(EnabledExtensionList::without(c.list, kOurs), c.without);
    }
}

TEST(EnabledExtensionListTest, AddingKeepsEveryOtherEntryAsItWas) {
    const std::string list = R"(@as ['a\tb', "c'd", 'e"f', 'é'])";
    const std::string added = EnabledExtensionList::with(list, kOurs);
    EXPECT_EQ(EnabledExtensionList::read(added),
              (std::vector<std::string>{"a\tb", "c'd", "e\"f", "é", kOurs}));
    EXPECT_EQ(EnabledExtensionList::with(added, kOurs), added) << "named once only";
    EXPECT_EQ(EnabledExtensionList::with("@as []", kOurs), "['tessel-front-window@varnel.com']");
    EXPECT_EQ(EnabledExtensionList::with("no list", kOurs), "no list");
}

// GVariant strings hold no NUL, neither as it is nor after a backslash: such
// text is no list, and is left as it is.
TEST(EnabledExtensionListTest, ANulInAnEntryMakesNoList) {
    for (const std::string list : {std::string("['a\0b']", 7), std::string("['a\\\0b']", 8),
                                   std::string("['a\\u0000b']")}) {
        SCOPED_TRACE(list);
        EXPECT_FALSE(EnabledExtensionList::read(list));
        EXPECT_EQ(EnabledExtensionList::with(list, kOurs), list);
    }
}

}  // namespace enabled_extension_list_test
}  // namespace vnl::gnome
