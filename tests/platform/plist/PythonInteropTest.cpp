// Cross-check with Python's plistlib, an independent reader and writer: what
// we write it reads as we meant, what it writes we read as it meant. Both
// sides print a canonical form of the values (hex for text, bytes and the bits
// of reals) so that nothing is lost in the comparison.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plist/Xml.h"
#include "tests/platform/plist/ModelArchive.h"

// The process environment, handed unchanged to posix_spawn so python3 runs with the same variables
// as the test.
extern char** environ;

namespace vnl::plist {
namespace {

namespace fs = std::filesystem;

// load FILE: print the canonical form of FILE, then write it back as XML to
// FILE.back. make FILE: write Python's own sample to FILE and print its
// canonical form.
constexpr const char* kScript = R"PY(
import datetime, plistlib, struct, sys

REF = datetime.datetime(2001, 1, 1)

def canon(v):
    if isinstance(v, bool):
        return 'T' if v else 'F'
    if isinstance(v, int):
        return 'i%d' % v
    if isinstance(v, float):
        return 'rnan' if v != v else 'r' + struct.pack('>d', v).hex()
    if isinstance(v, str):
        return 's' + v.encode('utf-8').hex()
    if isinstance(v, bytes):
        return 'd' + v.hex()
    if isinstance(v, datetime.datetime):
        return 't%d' % ((v - REF) // datetime.timedelta(seconds=1))
    if isinstance(v, list):
        return '[' + ','.join(canon(x) for x in v) + ']'
    if isinstance(v, dict):
        return '{' + ','.join(canon(k) + ':' + canon(x) for k, x in v.items()) + '}'
    raise TypeError(type(v))

mode, path = sys.argv[1], sys.argv[2]
if mode == 'load':
    with open(path, 'rb') as f:
        value = plistlib.load(f)
    with open(path + '.back', 'wb') as f:
        plistlib.dump(value, f, sort_keys=False)
else:
    value = {
        'text': 'Caf\u00e9 & <Bar> \U0001F39B\ttab\nline',
        'empty': '',
        'ints': [0, -1, 2**63 - 1, -2**63, 4294967295],
        'reals': [0.1, -0.0, 1e300, 5e-324, 1.0, float('inf'), float('-inf'), float('nan')],
        'flags': [True, False],
        'blob': bytes(range(256)) * 3,
        'noblob': b'',
        'dates': [REF, datetime.datetime(1970, 1, 1), datetime.datetime(2038, 1, 19, 3, 14, 8),
                  datetime.datetime(1, 1, 1), datetime.datetime(9999, 12, 31, 23, 59, 59)],
        'nested': {'a': [{}, [], {'b': [[[]]]}]},
        'keysets': [{'VNLName': 'Editor', 'VNLLayers': [{'VNLGroups': [[{'VNLType': 3}]]}]}],
    }
    with open(path, 'wb') as f:
        plistlib.dump(value, f, sort_keys=False)
print(canon(value))
)PY";

// Gives two lowercase hex digits per byte, high nibble first, the same form as Python's
// bytes.hex(). For example, the bytes {0x0A, 0xFF} give "0aff", and an empty range gives an empty
// string.
std::string hex(const void* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

// Mirrors the script's canon() letter for letter, so the two strings are equal only when the
// values agree exactly. Containers are comma-separated with no spaces, and the type letters and
// hex encodings match the script's.
std::string canon(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Dict: {
            std::string out = "{";
            // Dict entries come out in stored order. This matches Python's dict order, because the
            // script dumps with sort_keys=False.
            for (const auto& [key, value] : *v.dict()) {
                // A size above 1 means something already follows the opening brace, so every entry
                // but the first is preceded by a comma.
                if (out.size() > 1)
                    out += ',';
                out += 's' + hex(key.data(), key.size()) + ':' + canon(value);
            }
            return out + '}';
        }
        case Value::Kind::Array: {
            std::string out = "[";
            for (const Value& item : *v.array()) {
                if (out.size() > 1)
                    out += ',';
                out += canon(item);
            }
            return out + ']';
        }
        case Value::Kind::String:
            return 's' + hex(v.string()->data(), v.string()->size());
        case Value::Kind::Integer:
            // Decimal with a leading '-' for negatives, like Python's '%d'. For example, int64 min
            // prints as i-9223372036854775808.
            return 'i' + std::to_string(*v.int64());
        case Value::Kind::Real: {
            double r = *v.real();
            // Every NaN prints as rnan, as in the script, so a NaN's sign and payload bits take no
            // part in the comparison.
            if (std::isnan(r))
                return "rnan";
            // The bits are laid out most significant byte first, whatever the host's byte order,
            // to match struct.pack('>d'). For example, 1.0 has bits 0x3FF0000000000000 and prints
            // r3ff0000000000000, and -0.0 prints r8000000000000000.
            std::uint64_t bits;
            std::memcpy(&bits, &r, sizeof bits);
            unsigned char big[8];
            for (int i = 0; i < 8; ++i)
                big[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
            return 'r' + hex(big, 8);
        }
        case Value::Kind::Boolean:
            // Booleans get their own letters here. The script tests for bool before int because a
            // Python bool is also an int.
            return *v.boolean() ? "T" : "F";
        case Value::Kind::Data:
            return 'd' + hex(v.data()->bytes.data(), v.data()->bytes.size());
        case Value::Kind::Date:
            // Rounds down to whole seconds, like the script's floor division of a timedelta by one
            // second. For example, -0.5 seconds gives t-1, not t0.
            return 't' + std::to_string(static_cast<std::int64_t>(
                             std::floor(v.date()->secondsSinceReference)));
    }
    // Reached only for a kind the switch does not list, and yields an empty string.
    return {};
}

// Searches PATH entries in order for an executable python3, because posix_spawn below is given a
// full path and does no search of its own. With PATH unset, /usr/bin and then /bin are tried. An
// empty result makes SetUp skip the test.
std::string findPython() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry stands for the current directory, as in a shell.
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / "python3";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Reads the whole file in binary mode, so no line-end translation touches the bytes being
// compared. A file that cannot be opened yields an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes exactly, replacing any earlier content; the temporary stream flushes and closes
// at the end of the statement.
void spit(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class PlistPythonInterop : public ::testing::Test {
  protected:
    void SetUp() override {
        python_ = findPython();
        // The skip leaves dir_ empty, so TearDown has nothing to remove.
        if (python_.empty())
            GTEST_SKIP() << "python3 is not installed";
        std::string pattern = (fs::temp_directory_path() / "plist-interop-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the buffer itself, which is why the string's own
        // storage is passed and then kept as the directory path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    // Runs the script; gives its standard output, without the final newline.
    std::string runScript(const std::string& mode, const fs::path& file) {
        // Standard output goes to a file in the test directory. O_TRUNC on every run keeps an
        // earlier run's output from mixing in.
        fs::path out = dir_ / "stdout";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // With -c, Python sets sys.argv[0] to '-c', so mode and path arrive as sys.argv[1] and
        // sys.argv[2] as the script expects.
        std::vector<std::string> args = {python_, "-c", kScript, mode, file.string()};
        std::vector<char*> argv;
        // posix_spawn wants mutable char pointers ending in a null. These point into args, which
        // must stay alive until the spawn returns.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, python_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // EXPECT rather than ASSERT because this helper returns a string. A failed spawn returns
        // an empty string, which then fails the caller's comparison.
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            return {};
        int status = 0;
        // Blocks until the child ends. The output is still read after a failed exit, so the
        // mismatch shows whatever Python printed.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "python3 failed";
        std::string text = slurp(out);
        // print() adds one newline; only that one is removed.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Python reads what we wrote as `expected`, and we read what it writes
    // back as `expected`.
    void checkBothWays(const Value& written, const Value& expected) {
        fs::path file = dir_ / "ours.plist";
        // Order matters here: the script's load mode creates ours.plist.back, so the read-back
        // below must come after runScript.
        spit(file, writeXml(written));
        EXPECT_EQ(runScript("load", file), canon(expected));
        ReadResult back = readXml(slurp(dir_ / "ours.plist.back"));
        ASSERT_TRUE(back.ok()) << back.error().line << ": " << back.error().reason;
        // The second direction: our reader must turn Python's own rewrite of the file into the
        // same tree.
        EXPECT_EQ(back.value(), expected);
    }

    std::string python_;
    fs::path dir_;
};

TEST_F(PlistPythonInterop, ModelArchiveReadsTheSameBothWays) {
    Value model = testdata::makeModelArchive(2);
    checkBothWays(model, model);
}

TEST_F(PlistPythonInterop, EveryTypeReadsTheSameBothWays) {
    Dict d;
    // "]]>" appears in text here to make the writer escape the one sequence XML forbids inside
    // character data.
    d.set("string", Value("Caf\u00e9 & <Bar> ]]> \U0001F39B\ttab\nline"));
    d.set("int64 min", Value(std::numeric_limits<std::int64_t>::min()));
    d.set("int64 max", Value(std::numeric_limits<std::int64_t>::max()));
    // Each real must come back with identical bits, since canon compares bit patterns. The values
    // include a subnormal, the largest finite double, negative zero and negative infinity.
    d.set("reals", Value(Array{Value(0.1), Value(-0.0), Value(100.0), Value(1e-7), Value(1e22),
                               Value(std::numeric_limits<double>::denorm_min()),
                               Value(std::numeric_limits<double>::max()),
                               Value(-std::numeric_limits<double>::infinity())}));
    d.set("flags", Value(Array{Value(true), Value(false)}));
    Data blob;
    // Because 7 is odd, i*7 modulo 256 runs through all 256 byte values before repeating. 700
    // bytes is more than two full cycles.
    for (int i = 0; i < 700; ++i)
        blob.bytes.push_back(static_cast<std::uint8_t>(i * 7));
    d.set("data", Value(std::move(blob)));
    d.set("empty data", Value(Data{}));
    // Dates are in seconds from the reference date; -978307200 is the Unix epoch, and negative
    // values lie before the reference.
    d.set("dates", Value(Array{Value(Date{0}), Value(Date{-978307200}), Value(Date{-63113904000}),
                               Value(Date{252423993599})}));
    d.set("empty", Value(Array{Value(Dict{}), Value(Array{}), Value("")}));
    Value v(std::move(d));
    checkBothWays(v, v);
}

// CR must survive a reader's line-end normalisation; characters that XML
// cannot carry arrive as U+FFFD in any reader. (Python itself refuses to
// write control characters, so this runs one way.)
TEST_F(PlistPythonInterop, ReadsOurEscapesAsWeDo) {
    const std::string fffd = "\xEF\xBF\xBD";
    // The written strings hold CR alone and in CRLF, the control characters ESC and BEL, and a
    // byte 0xFF that is not valid UTF-8.
    Value written(Array{Value("a\rb\r\n"),
                        Value("esc\x1b"
                              "bell\x07"),
                        Value("bad\xFF")});
    // The CRs come back unchanged. Each control character and the invalid byte becomes one U+FFFD.
    Value expected(
        Array{Value("a\rb\r\n"), Value("esc" + fffd + "bell" + fffd), Value("bad" + fffd)});
    fs::path file = dir_ / "escapes.plist";
    spit(file, writeXml(written));
    EXPECT_EQ(runScript("load", file), canon(expected));
    // Our reader reads the same file directly; there is no Python rewrite in this direction.
    EXPECT_EQ(readXml(slurp(file)).value(), expected);
}

TEST_F(PlistPythonInterop, ReadsWhatPythonWrites) {
    fs::path file = dir_ / "python.plist";
    // make mode writes Python's own sample and prints its canonical form. Our reading of that
    // file, put in the same form, must match it exactly.
    std::string expected = runScript("make", file);
    ReadResult ours = readXml(slurp(file));
    ASSERT_TRUE(ours.ok()) << ours.error().line << ": " << ours.error().reason;
    EXPECT_EQ(canon(ours.value()), expected);
}

}  // namespace
}  // namespace vnl::plist
