// Builds the driver model from a stored archive of 1, 10 and 50 full keysets
// (every control of every layer with an action). Reports the time per keyset
// and the heap the built model holds (mallinfo2 before and after); both must
// stay flat as the archive grows. Tearing the model down is not timed.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"
#include "platform/plist/Xml.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"

namespace {

using Clock = std::chrono::steady_clock;

// Set when a run could not read its archive.
bool archiveUnread = false;

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What a model is built on: a driver context holding the device tables and
// the two factories (no timer: nothing runs).
struct ModelContext {
    ModelContext() {
        context.SetDriverConstants(&constants);
        context.SetControlCreator(&controls);
        context.SetActionCreator(&actions);
    }
    DriverContext context;
    Tessel_Driver_Constants constants;
    Tessel_DriverStandardControls controls;
    Tessel_DriverStandardActions actions;
};

// Times build() per iteration; the model it returns is measured, then freed
// outside the timing.
template <typename Build>
void Measure(benchmark::State& state, std::size_t keysets, Build build) {
    std::size_t heldBytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        const auto start = Clock::now();
        auto model = build();
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        heldBytes = HeapInUse() - before;
        if (!model) {
            archiveUnread = true;
            state.SkipWithError("the archive did not read");
            return;
        }
        state.SetIterationTime(elapsed.count());
        seconds += elapsed.count();
        benchmark::DoNotOptimize(model.get());
    }
    const double megabytes = static_cast<double>(heldBytes) / (1024.0 * 1024.0);
    state.counters["ms_per_keyset"] =
        seconds * 1000.0 / static_cast<double>(state.iterations()) / static_cast<double>(keysets);
    state.counters["model_MB"] = megabytes;
    state.counters["MB_per_keyset"] = megabytes / static_cast<double>(keysets);
}

// From the stored dictionary, as the I/O processor gets it from the preferences.
void BM_BuildModel(benchmark::State& state) {
    ModelContext model;
    const auto keysets = static_cast<std::size_t>(state.range(0));
    const std::optional<vnl::plist::Value> stored(vnl::driver_tests::archive::FullModel(keysets));
    Measure(state, keysets,
            [&] { return Tessel_DriverModelData::MakeModelData(model.context, stored); });
}

// From the stored file's text, the XML read included. A full keyset takes
// about 3 MB of XML, so the reader's size cap is raised for 50 of them.
void BM_ReadXmlAndBuildModel(benchmark::State& state) {
    ModelContext model;
    const auto keysets = static_cast<std::size_t>(state.range(0));
    const std::string text =
        vnl::plist::writeXml(vnl::plist::Value(vnl::driver_tests::archive::FullModel(keysets)));
    vnl::plist::ReadOptions options;
    options.maxBytes = std::max(options.maxBytes, text.size());
    Measure(state, keysets, [&]() -> std::unique_ptr<Tessel_DriverModelData> {
        auto parsed = vnl::plist::readXml(text, options);
        if (!parsed.ok()) {
            return nullptr;
        }
        return Tessel_DriverModelData::MakeModelData(model.context,
                                                     std::move(parsed).value());
    });
    state.counters["archive_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_BuildModel)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXmlAndBuildModel)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// As BENCHMARK_MAIN, but a run that measured nothing (no benchmark matched
// the filter) or that failed to read its archive ends with status 1.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ran > 0 && !archiveUnread ? 0 : 1;
}
