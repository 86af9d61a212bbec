/*
 * Checks that escapedLine writes control bytes, DEL and each byte of malformed UTF-8 as \xHH
 * escapes and doubles backslashes. Well-formed UTF-8 stays as it is, except C1 controls and the
 * right-to-left override, and line breaks at both ends are dropped. A second test logs text
 * holding a newline through both info and VNL_LOG_LIMITED and checks that each comes out escaped.
 */
#include "platform/log/EscapedLine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/log/Log.h"

namespace vnl::log {
namespace {

struct Case {
    const char* what;
    std::string line;
    std::string expected;
};

TEST(EscapedLineTest, OnlyPrintableTextStaysAsItIs) {
    // The zero-byte input is built with an explicit length of 3 because the literal alone would
    // end at the zero. The backslash case shows why backslashes double: without it, a typed
    // "C:\x0A" would read back as an escaped line break.
    const Case cases[] = {
        {"plain text", "relay 'daw-' opened on 127.0.0.1:9000",
         "relay 'daw-' opened on 127.0.0.1:9000"},
        {"a line break inside", "en\nJan 1 00:00:00 host sshd[1]: forged",
         "en\\x0AJan 1 00:00:00 host sshd[1]: forged"},
        {"carriage return, tab, escape, delete", std::string("a\rb\tc\x1B[2Jd\x7F"),
         "a\\x0Db\\x09c\\x1B[2Jd\\x7F"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"a backslash, so an escape cannot be faked", "C:\\x0A", "C:\\\\x0A"},
        {"UTF-8 text", "Caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x8E\xB9",
         "Caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x8E\xB9"},
        {"a stray continuation byte and a cut sequence", "a\x80z\xE2\x80", "a\\x80z\\xE2\\x80"},
        {"an overlong slash and a surrogate", "\xC0\xAF \xED\xA0\x80",
         "\\xC0\\xAF \\xED\\xA0\\x80"},
        {"a C1 control and the right-to-left override", "\xC2\x85 \xE2\x80\xAE",
         "\\xC2\\x85 \\xE2\\x80\\xAE"},
        {"line breaks at the ends are layout", "\n  (key) = 3\n", "  (key) = 3"},
        {"nothing but line breaks", "\n\r\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapedLine(c.line), c.expected) << c.what;
}

// Every line goes through the escape once, whichever way it is written.
TEST(EscapedLineTest, TextFromOutsideCannotStartALineOfItsOwn) {
    // Capture gathers what is logged while it lives, each line ending in its newline, so an
    // unescaped break would show as an extra line.
    Capture capture;
    const std::string forged = "en\nTesselBackground[1]: forged";
    info("language \"%s\"", forged.c_str());
    VNL_LOG_LIMITED(LOG_INFO, "limited \"%s\"", forged.c_str());
    EXPECT_EQ(capture.all(),
              "language \"en\\x0ATesselBackground[1]: forged\"\n"
              "limited \"en\\x0ATesselBackground[1]: forged\"\n");
}

}  // namespace
}  // namespace vnl::log
