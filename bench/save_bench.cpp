// Save and load of the two records the game writes most: the player's full
// progress (DATA_USER) and the snapshot of a game in progress (DATA_PLAYING).
// In memory (the codec alone) and through the data folder (atomic write with
// fsync, whole-file read).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/AppUtil.h"
#include "platform/storage/DataFolder.h"
#include "tests/app/SampleRecords.h"

namespace {

// Only Serialize runs inside the timed loop. The record is encoded once more after the loop to get
// the "bytes" counter, so measuring the size adds nothing to the reported time.
template <class T>
void Encode(benchmark::State& state, const T& record) {
    for (auto _ : state) benchmark::DoNotOptimize(records::nrbf::Serialize(record));
    state.counters["bytes"] = static_cast<double>(records::nrbf::Serialize(record).size());
}

// The bytes are made once before the loop, which leaves Deserialize as the only timed work.
template <class T>
void Decode(benchmark::State& state, const T& record) {
    const std::string bytes = records::nrbf::Serialize(record);
    for (auto _ : state) benchmark::DoNotOptimize(records::nrbf::Deserialize<T>(bytes));
}

// The static is filled by its lambda on the first call alone, so the folder is created and handed
// to DataFolder once per process. File benchmarks call this before any save or load so that
// "BENCH" lands here.
std::filesystem::path BenchFolder() {
    static const auto folder = [] {
        auto path = std::filesystem::temp_directory_path() / "lumo-save-bench";
        std::filesystem::create_directories(path);
        platform::DataFolder::Set(path);
        return path;
    }();
    return folder;
}

// Each iteration writes the same name, so from the second one on the save meets a file that
// already exists.
template <class T>
void SaveFile(benchmark::State& state, const T& record) {
    BenchFolder();
    for (auto _ : state) benchmark::DoNotOptimize(AppUtil::SaveBinaryFile(record, "BENCH"));
}

template <class T>
void LoadFile(benchmark::State& state, const T& record) {
    BenchFolder();
    // Both record types share the name "BENCH", so the file is rewritten as a T before it is read
    // as one. This also lets the benchmark run alone under a filter.
    AppUtil::SaveBinaryFile(record, "BENCH");
    for (auto _ : state) benchmark::DoNotOptimize(AppUtil::LoadBinaryData<T>("BENCH"));
}

// Built before main and passed by const reference, so no benchmark pays for making its record.
const auto kUser = testing_support::FullUser();
const auto kPlaying = testing_support::FullPlaying();

void BM_SaveUser(benchmark::State& s) { Encode(s, kUser); }
void BM_LoadUser(benchmark::State& s) { Decode(s, kUser); }
void BM_SavePlaying(benchmark::State& s) { Encode(s, kPlaying); }
void BM_LoadPlaying(benchmark::State& s) { Decode(s, kPlaying); }
void BM_SaveUserFile(benchmark::State& s) { SaveFile(s, kUser); }
void BM_LoadUserFile(benchmark::State& s) { LoadFile(s, kUser); }
void BM_SavePlayingFile(benchmark::State& s) { SaveFile(s, kPlaying); }
void BM_LoadPlayingFile(benchmark::State& s) { LoadFile(s, kPlaying); }

}  // namespace

BENCHMARK(BM_SaveUser)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadUser)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveUserFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadUserFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePlayingFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPlayingFile)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
