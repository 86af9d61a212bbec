#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/plist/Xml.h"
#include "tests/platform/plist/ModelArchive.h"

namespace vnl::plist {
namespace {

// Two lines, each ending in a newline; doc() adds the plist start tag as the third line.
const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// A document whose body starts on line 4.
std::string doc(const std::string& body) {
    // Ends with "\n</plist>\n", so the closing tag sits on the line after the body's last line.
    return kHeader + "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A UTF-16 document with its byte order mark.
std::string utf16(std::u16string_view text, bool bigEndian) {
    // The byte order mark comes first. Each UTF-16 unit is then split into two bytes, high byte
    // first when big-endian; for example, U+00E9 little-endian gives E9 00. Characters beyond
    // U+FFFF are already surrogate pairs in the u16string, so each is written as two units.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// Entries are set in the order given, so the resulting Dict keeps that order; a later duplicate
// key would replace the earlier value.
Dict dictOf(std::vector<std::pair<std::string, Value>> entries) {
    Dict d;
    for (auto& [k, v] : entries)
        d.set(k, std::move(v));
    return d;
}

TEST(XmlReader, AcceptsWhatOtherWritersWrite) {
    struct Case {
        const char* name;
        std::string xml;
        Value expected;
    };
    // Notable cases: integers accept an optional sign, 0x or 0X, and surrounding whitespace. Reals
    // accept inf and infinity, and overflow or underflow to infinity or signed zero. Base64 may
    // span lines and omit padding. Latin-1 and UTF-16 input ends up as UTF-8 text. Literal CR and
    // CRLF, in CDATA too, become LF, while &#13; keeps a CR. A bare dict with no plist element is
    // accepted as the root.
    const Case cases[] = {
        {"hex integer", doc("<integer>0x1F</integer>"), Value(std::int64_t{31})},
        {"negative hex", doc("<integer>-0X10</integer>"), Value(std::int64_t{-16})},
        {"sign and spaces", doc("<integer> +42\n</integer>"), Value(std::int64_t{42})},
        {"int64 max", doc("<integer>0x7fffffffffffffff</integer>"),
         Value(std::numeric_limits<std::int64_t>::max())},
        {"int64 min", doc("<integer>-9223372036854775808</integer>"),
         Value(std::numeric_limits<std::int64_t>::min())},
        {"python inf", doc("<real>inf</real>"), Value(std::numeric_limits<double>::infinity())},
        {"python -inf", doc("<real>-inf</real>"), Value(-std::numeric_limits<double>::infinity())},
        {"CF infinity", doc("<real>+infinity</real>"),
         Value(std::numeric_limits<double>::infinity())},
        {"integral real", doc("<real>1</real>"), Value(1.0)},
        {"exponent", doc("<real> -2.5E-3 </real>"), Value(-0.0025)},
        {"overflow is infinity", doc("<real>1e400</real>"),
         Value(std::numeric_limits<double>::infinity())},
        {"underflow is zero", doc("<real>-1e-400</real>"), Value(-0.0)},
        {"data lines", doc("<data>\n\tAAEC\n\tAw==\n\t</data>"),
         Value(Data{std::vector<std::uint8_t>{0, 1, 2, 3}})},
        {"data without padding", doc("<data>AAECAw</data>"),
         Value(Data{std::vector<std::uint8_t>{0, 1, 2, 3}})},
        {"empty data", doc("<data/>"), Value(Data{})},
        {"reference date", doc("<date>2001-01-01T00:00:00Z</date>"), Value(Date{0})},
        {"unix epoch", doc("<date>1970-01-01T00:00:00Z</date>"), Value(Date{-978307200})},
        {"leap day", doc("<date>2024-02-29T12:34:56Z</date>"), Value(Date{730902896})},
        {"empty string", doc("<string/>"), Value("")},
        {"empty dict", doc("<dict/>"), Value(Dict{})},
        {"empty array", doc("<array></array>"), Value(Array{})},
        {"entities and CDATA",
         doc("<string>a&amp;&lt;&gt;&quot;&#x41;&#66;<![CDATA[<x>]]></string>"),
         Value("a&<>\"AB<x>")},
        {"comments and PIs", doc("<array><!-- c --><?pi x?><true/><false/></array>"),
         Value(Array{Value(true), Value(false)})},
        {"later duplicate key wins in place",
         doc("<dict><key>a</key><integer>1</integer><key>b</key><true/>"
             "<key>a</key><integer>2</integer></dict>"),
         Value(dictOf({{"a", Value(std::int64_t{2})}, {"b", Value(true)}}))},
        {"no DOCTYPE", "<?xml version=\"1.0\"?><plist><string>x</string></plist>", Value("x")},
        {"legacy DOCTYPE",
         "<!DOCTYPE plist SYSTEM \"file://localhost/System/Library/DTDs/PropertyList.dtd\">"
         "<plist version=\"0.9\"><string>x</string></plist>",
         Value("x")},
        {"no plist element", kHeader + "<dict><key>k</key><string>v</string></dict>",
         Value(dictOf({{"k", Value("v")}}))},
        {"ISO-8859-1 document",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>",
         Value("caf\xC3\xA9")},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><plist><true/></plist>",
         Value(true)},
        {"UTF-16 little-endian",
         utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist><string>caf\u00e9 \U0001F600"
               u"</string></plist>",
               false),
         Value("caf\u00e9 \U0001F600")},
        {"UTF-16 big-endian", utf16(u"<plist><string>\u4e2d</string></plist>", true),
         Value("\u4e2d")},
        {"line ends", doc("<string>a\r\nb\rc&#13;<![CDATA[d\r\n]]></string>"),
         Value("a\nb\nc\rd\n")},
        {"attributes, declaration and spacing",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>"
         "<plist version='1.0'\n  xmlns:x=\"a&amp;b&#65;\" ><string >x</string\t></plist >",
         Value("x")},
        {"markup inside text",
         "<!-- a --><plist><!-- b --><string>a<!-- c -->b<?p x?>c</string></plist><!-- d -->\n",
         Value("abc")},
        {"characters beyond ASCII", doc("<string>\u00e9\u4e2d\U0001F600\uFFFD</string>"),
         Value("\u00e9\u4e2d\U0001F600\uFFFD")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult result = readXml(c.xml);
        ASSERT_TRUE(result.ok()) << result.error().line << ": " << result.error().reason;
        EXPECT_EQ(result.value(), c.expected);
    }
    // NaN never compares equal, so it is checked with isnan. value_or(0) makes a non-real result
    // fail the check instead of being dereferenced.
    ReadResult nan = readXml(doc("<real>nan</real>"));
    ASSERT_TRUE(nan.ok());
    EXPECT_TRUE(std::isnan(nan.value().real().value_or(0)));
}

TEST(XmlReader, RefusesBadInputWithLineAndReason) {
    struct Case {
        std::string xml;
        int line;
        const char* reason;  // a part of the reason
    };
    // Worked example for the truncations: the plist start line is 22 characters. So +33 keeps 11
    // body characters, "<string>a</", ending inside a tag. +31 keeps 9, "<string>a", ending in
    // text. A DOCTYPE with an internal subset is refused wherever it starts, so its entities never
    // expand.
    const Case cases[] = {
        // Well-formedness.
        {"", 1, "no element found"},
        {doc("<dict>\n</plist>"), 5, "mismatched tag"},
        {doc("<string>a & b</string>"), 4, "not well-formed"},
        {doc("<string>\x01</string>"), 4, "not well-formed"},
        {doc("<string>&#1;</string>"), 4, "reference to invalid character"},
        {doc("<string>a</string>").substr(0, kHeader.size() + 33), 4, "unclosed token"},
        {doc("<string>a</string>").substr(0, kHeader.size() + 31), 4, "ends before"},
        // Structure.
        {doc("<dict>\n<key>a</key>\n</dict>"), 6, "key \"a\" has no value"},
        {doc("<dict><key>a</key>\n<key>b</key></dict>"), 5, "key \"a\" has no value"},
        {doc("<dict>\n<string>x</string></dict>"), 5, "<string> without a <key>"},
        {doc("<array><key>a</key></array>"), 4, "<key> outside a <dict>"},
        {doc("<array>\n<foo/></array>"), 5, "unknown element <foo>"},
        {doc("<string><b>x</b></string>"), 4, "element <b> inside <string>"},
        {doc("<array>hello</array>"), 4, "text outside a value"},
        {doc("stray<string/>"), 4, "text outside a value"},
        {doc("<true>yes</true>"), 4, "text inside <true/>"},
        {doc("<string/><string/>"), 4, "more than one value"},
        {doc("<array><plist/></array>"), 4, "misplaced <plist>"},
        {kHeader + "<plist>\n</plist>", 4, "holds no value"},
        // Scalars.
        {doc("<integer>9223372036854775808</integer>"), 4, "integer out of range"},
        {doc("<integer>-9223372036854775809</integer>"), 4, "integer out of range"},
        {doc("<integer>0x8000000000000000</integer>"), 4, "integer out of range"},
        {doc("<integer>99999999999999999999999</integer>"), 4, "integer out of range"},
        {doc("<integer>12a</integer>"), 4, "bad integer: \"12a\""},
        {doc("<integer></integer>"), 4, "bad integer"},
        {doc("<integer>1.5</integer>"), 4, "bad integer"},
        {doc("<integer>--1</integer>"), 4, "bad integer"},
        {doc("<integer>0x</integer>"), 4, "bad integer"},
        {doc("<real>abc</real>"), 4, "bad real"},
        {doc("<real/>"), 4, "bad real"},
        {doc("<real>1.0.0</real>"), 4, "bad real"},
        {doc("<real>+-1</real>"), 4, "bad real"},
        {doc("<real>0x10</real>"), 4, "bad real"},
        {doc("<data>AA=A</data>"), 4, "bad base64"},
        {doc("<data>A</data>"), 4, "bad base64"},
        {doc("<data>AAA*</data>"), 4, "bad base64"},
        {doc("<data>AA==AA==</data>"), 4, "bad base64"},
        {doc("<data>AA=</data>"), 4, "bad base64"},
        {doc("<date>2001-02-29T00:00:00Z</date>"), 4, "bad date"},
        {doc("<date>2001-01-01 00:00:00Z</date>"), 4, "bad date"},
        {doc("<date>2001-01-01T24:00:00Z</date>"), 4, "bad date"},
        {doc("<date>2001-01-01T00:00:00</date>"), 4, "bad date"},
        {doc("<date>0000-01-01T00:00:00Z</date>"), 4, "bad date"},
        // DTDs and entities.
        {"<!DOCTYPE plist [\n<!ENTITY a \"x\">\n]>\n<plist><string>&a;</string></plist>", 1,
         "internal subset"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
         "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
         "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
         "<plist><string>&lol3;</string></plist>",
         2, "internal subset"},
        {"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\" [\n"
         "<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n<plist><string>&xxe;</string></plist>",
         1, "internal subset"},
        {doc("<string>&xxe;</string>"), 4, "reference to undeclared entity \"xxe\""},
        {"<!DOCTYPE plist SYSTEM \"file:///etc/passwd\">\n<plist><string>&x;</string></plist>", 2,
         "reference to undeclared entity \"x\""},
        {"<plist>\n<string>&x;</string></plist>", 2, "undefined entity"},
        {"<!DOCTYPE plist><!DOCTYPE plist><plist><true/></plist>", 1, "not well-formed"},
        {"<!DOCTYPE plist PUBLIC \"a{b\" \"c\"><plist><true/></plist>", 1, "not well-formed"},
        // Characters, markup and encodings.
        {doc("<string>\xC3\x28</string>"), 4, "not well-formed"},
        {doc("<string>\xED\xA0\x80</string>"), 4, "not well-formed"},
        {doc("<string>\xEF\xBF\xBE</string>"), 4, "not well-formed"},
        {doc(std::string("<string>a\0b</string>", 20)), 4, "not well-formed"},
        {doc("<string>a]]>b</string>"), 4, "not well-formed"},
        {doc("<string>&#xD800;</string>"), 4, "reference to invalid character"},
        {doc("<string>&#x110000;</string>"), 4, "reference to invalid character"},
        {doc("<string>&#;</string>"), 4, "not well-formed"},
        {doc("<!-- a -- b --><true/>"), 4, "not well-formed"},
        {doc("<dict><key>a<b/></key><true/></dict>"), 4, "element <b> inside <key>"},
        {doc("<true/>") + "<true/>", 6, "junk after document element"},
        {doc("<true/>") + "x", 6, "junk after document element"},
        {"<plist a=\"1\" a=\"2\"><true/></plist>", 1, "duplicate attribute"},
        {"<plist a=\"<\"><true/></plist>", 1, "not well-formed"},
        {"<plist a=\"1\"b=\"2\"><true/></plist>", 1, "not well-formed"},
        {"<?xml version=\"1.0\" encoding=\"EBCDIC\"?><plist><true/></plist>", 1,
         "unknown encoding"},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><true/></plist>", 1, "incorrect"},
        {"<?xml encoding=\"UTF-8\"?><plist><true/></plist>", 1, "XML declaration not well-formed"},
        {"\n<?xml version=\"1.0\"?><plist><true/></plist>", 2, "not at start"},
        {utf16(u"<plist>\n<string>\xD800</string></plist>", false), 2, "not well-formed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        ReadResult result = readXml(c.xml);
        ASSERT_FALSE(result.ok());
        // Both the line and the reason fragment must match. The fragment is searched for rather
        // than compared whole, since reasons may carry more detail.
        EXPECT_EQ(result.error().line, c.line);
        EXPECT_NE(result.error().reason.find(c.reason), std::string::npos)
            << "reason: " << result.error().reason;
    }
}

std::string nestedArrays(int depth) {
    std::string body;
    for (int i = 0; i < depth; ++i)
        body += "<array>\n";
    for (int i = 0; i < depth; ++i)
        body += "</array>\n";
    return doc(body);
}

TEST(XmlReader, CapsNesting) {
    EXPECT_TRUE(readXml(nestedArrays(64)).ok());
    // 65 and 10000 levels fail at the same line, so the reader stops at the first level past the
    // cap rather than reading on.
    for (int depth : {65, 10000}) {
        SCOPED_TRACE(depth);
        ReadResult result = readXml(nestedArrays(depth));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().line, 4 + 64);  // the 65th <array>
        EXPECT_EQ(result.error().reason, "nesting deeper than 64 levels");
    }
    ReadOptions shallow;
    // maxDepth counts container levels: two nested arrays fit a cap of 2, and three do not.
    shallow.maxDepth = 2;
    EXPECT_TRUE(readXml(nestedArrays(2), shallow).ok());
    EXPECT_FALSE(readXml(nestedArrays(3), shallow).ok());
}

TEST(XmlReader, CapsSize) {
    ReadOptions small;
    small.maxBytes = 200;
    // The document holds 200 payload bytes plus the header and tags, so it is well over the
    // 200-byte cap yet reads fine with the defaults.
    std::string xml = doc("<string>" + std::string(200, 'x') + "</string>");
    ReadResult result = readXml(xml, small);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().line, 0);
    EXPECT_NE(result.error().reason.find("larger than the limit of 200 bytes"), std::string::npos);
    EXPECT_TRUE(readXml(xml).ok());

    // The content does not matter: the cap is checked before any parsing.
    std::string huge(ReadOptions{}.maxBytes + 1, ' ');
    ReadResult defaultCap = readXml(huge);
    ASSERT_FALSE(defaultCap.ok());
    EXPECT_EQ(defaultCap.error().line, 0);
}

// Every prefix of a document and a spread of single-byte corruptions must
// give a result or an error: never a crash, a hang or a sanitizer report.
TEST(XmlReader, SurvivesTruncationAndCorruption) {
    Dict d;
    d.set("s", Value("t&x"));
    d.set("a", Value(Array{Value(std::int64_t{-7}), Value(0.25), Value(true), Value(Date{5})}));
    d.set("d", Value(Data{std::vector<std::uint8_t>{1, 2, 3, 4, 5}}));
    d.set("e", Value(Dict{}));
    const Value original(std::move(d));
    const std::string xml = writeXml(original);
    // Every prefix shorter than the document without its final newline cuts into the closing tag,
    // so each must fail. n = 0 tests empty input.
    const std::size_t complete = xml.size() - 1;  // all but the final newline
    for (std::size_t n = 0; n < complete; ++n) {
        ReadResult result = readXml(std::string_view(xml).substr(0, n));
        ASSERT_FALSE(result.ok()) << n;
        EXPECT_GE(result.error().line, 1);
        EXPECT_FALSE(result.error().reason.empty());
    }
    testdata::ArchiveRandom rnd(7);
    const char junk[] = {'<', '>', '&', '/', '"', '\0', '\x80', 'x', '=', ';', '#', '['};
    // A corruption may still leave a well-formed document, such as one replacing a byte with
    // itself, so success is allowed; a failure must carry a reason.
    for (int i = 0; i < 3000; ++i) {
        std::string bad = xml;
        bad[static_cast<std::size_t>(rnd.below(static_cast<int>(bad.size())))] =
            junk[rnd.below(sizeof junk)];
        ReadResult result = readXml(bad);
        if (!result.ok()) {
            EXPECT_FALSE(result.error().reason.empty());
        }
    }
}

TEST(XmlReader, ReadsModelArchiveBack) {
    Value model = testdata::makeModelArchive(1);
    ReadResult result = readXml(writeXml(model));
    ASSERT_TRUE(result.ok()) << result.error().reason;
    EXPECT_EQ(result.value(), model);
    const Dict* root = result.value().dict();
    ASSERT_NE(root, nullptr);
    const Array* keysets = root->array("VNLKeysets");
    ASSERT_NE(keysets, nullptr);
    ASSERT_EQ(keysets->size(), 1u);
    const Array* layers = (*keysets)[0].dict()->array("VNLLayers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->size(), 4u);
    // The counts follow from the archive makeModelArchive(1) builds: one keyset, four layers, and
    // 31 groups in the last layer.
    EXPECT_EQ((*layers)[3].dict()->array("VNLGroups")->size(), 31u);
}

// What a watch is told, one line per value: its keys joined by '/', then a
// short form of the value.
class Told {
  public:
    // The watch's callback captures this, so a Told must stay where it was built for as long as
    // its watch is in use.
    explicit Told(int depth)
        : watch_{depth, [this](auto keys, const Value& v) { seen(keys, v); }} {}
    const ValueWatch& watch() const { return watch_; }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    // Traced on kWatched: the key path m, d with its one-entry dict gives "m/d={1}". A value with
    // none of these readings adds only its key path. Booleans go through int64(), which gives 1 or
    // 0.
    void seen(std::span<const std::string_view> keys, const Value& value) {
        std::string line;
        for (std::string_view key : keys)
            line += (line.empty() ? "" : "/") + std::string(key);
        if (const Dict* d = value.dict())
            line += "={" + std::to_string(d->size()) + "}";
        else if (const Array* a = value.array())
            line += "=[" + std::to_string(a->size()) + "]";
        else if (const std::string* text = value.string())
            line += "=" + *text;
        else if (auto i = value.int64())
            line += "=" + std::to_string(*i);
        lines_.push_back(line);
    }

    ValueWatch watch_;
    std::vector<std::string> lines_;
};

// Top-level keys a, m and z. m holds x, the one-entry dict d and the array l, whose dict holds
// "in". d, l and the array's dict set apart the depths at which each level is told.
const std::string kWatched =
    doc("<dict><key>a</key><integer>1</integer>"
        "<key>m</key><dict><key>x</key><string>s</string>"
        "<key>d</key><dict><key>deep</key><integer>3</integer></dict>"
        "<key>l</key><array><dict><key>in</key><integer>2</integer></dict></array></dict>"
        "<key>z</key><string>last</string></dict>");

TEST(XmlReaderWatch, TellsValuesWithinItsDepthAsTheyComplete) {
    struct Case {
        int depth;
        std::vector<std::string> told;
    };
    // Depth 0 tells nothing, and depth 1 tells only top-level entries. Containers are told after
    // their children, in completion order. Values inside arrays are never told, so "in" appears at
    // no depth.
    const Case cases[] = {
        {0, {}},
        {1, {"a=1", "m={3}", "z=last"}},
        // Children before their container; nothing inside an array.
        {2, {"a=1", "m/x=s", "m/d={1}", "m/l=[1]", "m={3}", "z=last"}},
        {3, {"a=1", "m/x=s", "m/d/deep=3", "m/d={1}", "m/l=[1]", "m={3}", "z=last"}},
    };
    for (const Case& c : cases) {
        Told told(c.depth);
        ReadOptions options;
        options.watch = &told.watch();
        ASSERT_TRUE(readXml(kWatched, options).ok());
        EXPECT_EQ(told.lines(), c.told) << "depth " << c.depth;
    }
}

TEST(XmlReaderWatch, TellsBeforeTheDocumentEndsAndTheTreeStaysTheAuthority) {
    Told told(1);
    ReadOptions options;
    options.watch = &told.watch();
    // The reading fails at <bogus/>, yet a=1 was already told, so a watch may see values from a
    // document that is then refused.
    EXPECT_FALSE(
        readXml(doc("<dict><key>a</key><integer>1</integer><key>b</key><bogus/></dict>"), options)
            .ok());
    EXPECT_EQ(told.lines(), std::vector<std::string>{"a=1"});

    // A key written twice is told twice; the tree keeps the last value.
    Told twice(1);
    options.watch = &twice.watch();
    ReadResult result = readXml(
        doc("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"),
        options);
    ASSERT_TRUE(result.ok());
    // The watch is told a=1 and then a=2, while the tree holds only 2, so the watch and the tree
    // can disagree.
    EXPECT_EQ(twice.lines(), (std::vector<std::string>{"a=1", "a=2"}));
    EXPECT_EQ(result.value().dict()->int64("a"), 2);
}

// A tree read before is told the same as the reader tells while it reads.
TEST(XmlReaderWatch, ATreeIsToldAsItWasRead) {
    const std::string archive = writeXml(testdata::makeModelArchive(1));
    for (const std::string& document : {kWatched, archive}) {
        for (int depth = 1; depth <= 3; ++depth) {
            Told whileRead(depth);
            ReadOptions options;
            options.watch = &whileRead.watch();
            ReadResult result = readXml(document, options);
            ASSERT_TRUE(result.ok());
            Told afterwards(depth);
            // tellWatch, applied to a finished tree, must produce exactly the lines told during
            // reading, for both documents and for depths 1 to 3.
            tellWatch(*result.value().dict(), afterwards.watch());
            EXPECT_EQ(afterwards.lines(), whileRead.lines()) << "depth " << depth;
        }
    }
}

}  // namespace
}  // namespace vnl::plist
