// What one call costs on the shipped files. config.xml is kept parsed while
// it stays the same: a lookup of a settled file is a stat; within the
// timestamp resolution of a write it also reads the file and compares. The
// valve tables are parsed whole at every call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "config/config_file.h"
#include "config/message_keys.h"
#include "config/vector_list.h"
#include "config/xml_coef_access.h"

namespace {

const std::filesystem::path kData = std::filesystem::path(DORVANE_SOURCE_DIR) / "data";

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the shipped config.xml that the missing-key lookup may grow.
class ConfigCopy {
 public:
  ConfigCopy() : folder_(std::filesystem::temp_directory_path() / "dorvane-bench-config") {
    std::filesystem::create_directories(folder_);
    Restore();
  }
  ~ConfigCopy() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  void Restore() const { std::ofstream(Path(), std::ios::binary) << original_; }
  std::filesystem::path Path() const { return folder_ / "config.xml"; }

 private:
  std::filesystem::path folder_;
  std::string original_ = ReadAll(kData / "config.xml");
};

void BM_LookupMessagePresent(benchmark::State& state) {
  const bool settled = state.range(0) != 0;
  const ConfigCopy copy;
  if (settled) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const config::ConfigFile file(copy.Path());
  for (auto _ : state) {
    // The last English key: the walk passes every entry before it.
    benchmark::DoNotOptimize(file.LookupMessage(config::keys::kEnglish, config::keys::kCalibrationDuration));
  }
  state.SetLabel(settled ? "settled file" : "file just written");
}
BENCHMARK(BM_LookupMessagePresent)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Each call in a new ConfigFile: the whole file read and parsed, as every
// lookup did before the parsed file was kept.
void BM_LookupMessageParsed(benchmark::State& state) {
  const ConfigCopy copy;
  for (auto _ : state) {
    const config::ConfigFile file(copy.Path());
    benchmark::DoNotOptimize(file.LookupMessage(config::keys::kEnglish, config::keys::kCalibrationDuration));
  }
}
BENCHMARK(BM_LookupMessageParsed)->Unit(benchmark::kMicrosecond);

// Parse, append to the section and save through a temporary file and a
// rename (with its sync to the disk).
void BM_LookupMessageMissing(benchmark::State& state) {
  const ConfigCopy copy;
  const config::ConfigFile file(copy.Path());
  for (auto _ : state) {
    benchmark::DoNotOptimize(file.LookupMessage(config::keys::kEnglish, "A message nobody wrote"));
    state.PauseTiming();
    copy.Restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LookupMessageMissing)->Unit(benchmark::kMicrosecond);

void BM_IsMaintenanceMode(benchmark::State& state) {
  const ConfigCopy copy;
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const config::ConfigFile file(copy.Path());
  for (auto _ : state) benchmark::DoNotOptimize(file.IsMaintenanceMode());
}
BENCHMARK(BM_IsMaintenanceMode)->Unit(benchmark::kMicrosecond);

void BM_DonneListeEquipements(benchmark::State& state) {
  const bool us = state.range(0) != 0;
  const config::XMLCoefAccess access(kData);
  config::VectorList list;
  for (auto _ : state) benchmark::DoNotOptimize(access.DonneListeEquipements(us, true, list, "", ""));
  state.SetLabel(us ? "Table US.xml" : "Table EU.xml");
}
BENCHMARK(BM_DonneListeEquipements)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
