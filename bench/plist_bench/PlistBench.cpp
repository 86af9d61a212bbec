// plist_bench: our XML property-list reader and writer against libplist's on
// the same generated archive: by default the small one (20 keysets x 4 layers
// x 31 control groups, random actions on two controls in three), with "full"
// a model as users store it (every control and display of every layer with
// the action of its kind, as the configuration application writes it).
//
// Other work may load the CPUs, so the contenders run interleaved: every round
// runs each of them once, in an order that rotates from round to round, and
// each run is timed by the CPU time of this thread. The first rounds warm caches
// and the allocator and are not counted; the figures are medians over the
// rest (steady state). Usage: plist_bench [rounds [keysets [full]]]

#include <plist/plist.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/plist/Xml.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/platform/plist/ModelArchive.h"

namespace {

using vnl::plist::Value;

constexpr int kDefaultKeysets = 20;
constexpr int kDefaultRounds = 15;
constexpr int kWarmUpRounds = 2;
constexpr double kMebibyte = 1024.0 * 1024.0;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Contender {
    std::string name;
    std::function<bool()> run;  // false when the run failed
    std::vector<double> seconds;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs every contender once per round, rotating the order; false when any run failed.
bool runRounds(std::vector<Contender>& contenders, int rounds) {
    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            Contender& c = contenders[(i + static_cast<std::size_t>(round)) % contenders.size()];
            const double start = threadSeconds();
            const bool ok = c.run();
            const double elapsed = threadSeconds() - start;
            if (!ok) {
                std::fprintf(stderr, "%s failed\n", c.name.c_str());
                return false;
            }
            if (round >= kWarmUpRounds)
                c.seconds.push_back(elapsed);
        }
    }
    return true;
}

void report(const char* what, const Contender& ours, const Contender& theirs, std::size_t bytes) {
    const double a = median(ours.seconds), b = median(theirs.seconds);
    std::printf(
        "%-5s ours %7.1f ms (%6.1f MiB/s)  libplist %7.1f ms (%6.1f MiB/s)  "
        "ours/libplist speed %.2fx\n",
        what, a * 1e3, static_cast<double>(bytes) / kMebibyte / a, b * 1e3,
        static_cast<double>(bytes) / kMebibyte / b, b / a);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const int keysets = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultKeysets;
    const bool full = argc > 3 && std::string(argv[3]) == "full";
    const Value archive =
        full ? Value(vnl::driver_tests::archive::FullModel(static_cast<std::size_t>(keysets)))
             : vnl::plist::testdata::makeModelArchive(keysets);
    const std::string xml = vnl::plist::writeXml(archive);
    vnl::plist::ReadOptions options;
    options.maxBytes = xml.size();
    plist_t theirTree = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &theirTree);
    if (!theirTree) {
        std::fprintf(stderr, "libplist could not read the archive\n");
        return 1;
    }
    std::printf(
        "archive: %d %s keysets, %zu bytes of XML; %d rounds after %d warm-up rounds, "
        "thread CPU time, medians\n",
        keysets, full ? "full" : "small", xml.size(), rounds, kWarmUpRounds);

    std::vector<Contender> reads{
        {"ours", [&] { return vnl::plist::readXml(xml, options).ok(); }, {}},
        {"libplist",
         [&] {
             plist_t root = nullptr;
             plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
             plist_free(root);
             return root != nullptr;
         },
         {}},
    };
    std::size_t theirSize = 0;
    std::vector<Contender> writes{
        {"ours", [&] { return !vnl::plist::writeXml(archive).empty(); }, {}},
        {"libplist",
         [&] {
             char* out = nullptr;
             std::uint32_t size = 0;
             plist_to_xml(theirTree, &out, &size);
             theirSize = size;
             plist_to_xml_free(out);
             return out != nullptr;
         },
         {}},
    };
    const bool ok = runRounds(reads, rounds) && runRounds(writes, rounds);
    plist_free(theirTree);
    if (!ok)
        return 1;
    report("read", reads[0], reads[1], xml.size());
    report("write", writes[0], writes[1], xml.size());
    if (theirSize != 0 && theirSize != xml.size())
        std::printf("(libplist writes %u bytes for the same tree)\n",
                    static_cast<unsigned>(theirSize));
    return 0;
}
