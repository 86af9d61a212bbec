// plist_bench: our XML property-list reader and writer against libplist's on
// the same generated archive (20 keysets x 4 layers x 31 control groups).
// Prints the throughput ratios after the table.

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/plist/Xml.h"
#include "tests/platform/plist/ModelArchive.h"

namespace {

using vnl::plist::Value;

constexpr int kKeysets = 20;

const Value& archive() {
    static const Value value = vnl::plist::testdata::makeModelArchive(kKeysets);
    return value;
}

const std::string& archiveXml() {
    static const std::string xml = vnl::plist::writeXml(archive());
    return xml;
}

vnl::plist::ReadOptions unlimited() {
    vnl::plist::ReadOptions options;
    options.maxBytes = archiveXml().size();
    return options;
}

void OursRead(benchmark::State& state) {
    const std::string& xml = archiveXml();
    const auto options = unlimited();
    for (auto _ : state) {
        vnl::plist::ReadResult result = vnl::plist::readXml(xml, options);
        if (!result.ok()) {
            state.SkipWithError(result.error().reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
}

void OursWrite(benchmark::State& state) {
    const Value& value = archive();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string xml = vnl::plist::writeXml(value);
        size = xml.size();
        benchmark::DoNotOptimize(xml);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void LibplistRead(benchmark::State& state) {
    const std::string& xml = archiveXml();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
        if (!root) {
            state.SkipWithError("libplist could not read the archive");
            break;
        }
        plist_free(root);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
}

void LibplistWrite(benchmark::State& state) {
    const std::string& xml = archiveXml();
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    if (!root) {
        state.SkipWithError("libplist could not read the archive");
        return;
    }
    std::uint32_t size = 0;
    for (auto _ : state) {
        char* out = nullptr;
        plist_to_xml(root, &out, &size);
        benchmark::DoNotOptimize(out);
        plist_to_xml_free(out);
    }
    plist_free(root);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// Several repetitions, compared by their medians, so that a busy machine
// skews one run rather than the ratio.
constexpr int kRepetitions = 5;
BENCHMARK(OursRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(LibplistRead)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(LibplistWrite)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Keeps each benchmark's bytes per second for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred && it != run.counters.end()) {
                rates[run.run_name.function_name] = it->second.value;
            }
        }
    }
    std::map<std::string, double> rates;
};

void printRatio(const RatioReporter& reporter, const char* what, const char* ours,
                const char* theirs) {
    auto a = reporter.rates.find(ours), b = reporter.rates.find(theirs);
    if (a == reporter.rates.end() || b == reporter.rates.end() || b->second <= 0)
        return;
    std::printf("%s (medians): ours %.1f MiB/s, libplist %.1f MiB/s, ours/libplist %.2fx\n", what,
                a->second / (1 << 20), b->second / (1 << 20), a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("archive: %d keysets, %zu bytes of XML\n", kKeysets, archiveXml().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatio(reporter, "read", "OursRead", "LibplistRead");
    printRatio(reporter, "write", "OursWrite", "LibplistWrite");
    return 0;
}
