// CheckHexFile plus SplitHexFile on a large generated HEX file, beside
// srec_cat reading and writing the same file, and the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "platform/testing/scripted_prompter.h"
#include "programmer/core/hex_file.h"
#include "programmer/core/text.h"

namespace {

namespace fs = std::filesystem;

// Created on the first call and the same for the rest of the run; the process id keeps
// simultaneous runs apart. main removes it at the end.
const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("dorvane-bench-hex-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Builds one Intel HEX line: length, offset, type, data and checksum. The checksum makes all bytes
// add up to 0 modulo 256: type 4 with data 00 01 sums to 2 + 4 + 1 = 7, so the line ends in F9.
// The count must fit two digits, thus at most 255.
std::string Record(std::uint8_t type, std::uint16_t offset, const std::uint8_t* data, std::size_t count) {
  unsigned sum = static_cast<unsigned>(count) + (offset >> 8) + (offset & 0xFF) + type;
  std::string text = ":" + programmer::HexDigits(static_cast<std::uint32_t>(count), 2) +
                     programmer::HexDigits(offset, 4) + programmer::HexDigits(type, 2);
  for (std::size_t i = 0; i < count; ++i) {
    text += programmer::HexDigits(data[i], 2);
    sum += data[i];
  }
  // The outer mask matters when the low byte of the sum is 0: 0x100 would need three digits and
  // becomes 00.
  return text + programmer::HexDigits((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\r\n";
}

// 2 MB of program memory in 16-byte records (every extended address the
// program region has), as a compiler writes a large image.
const fs::path& LargeHexFile() {
  static const fs::path file = [] {
    const fs::path path = Folder() / "large.hex";
    std::ofstream out(path, std::ios::binary);
    std::uint32_t seed = 12345;
    for (std::uint16_t upper = 0; upper <= 0x1F; ++upper) {
      const std::uint8_t up[2] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
      // Gives the upper 16 address bits for the data records that follow, so it has to come before
      // them.
      out << Record(0x04, 0, up, 2);
      // The counter is wider than the 16-bit offset: a 16-bit one would wrap from 0xFFF0 to 0 and
      // never end the loop.
      for (std::uint32_t offset = 0; offset < 0x10000; offset += 16) {
        std::uint8_t data[16];
        // The fixed seed gives the same bytes on every run, which keeps results comparable.
        for (auto& byte : data) byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
        out << Record(0x00, static_cast<std::uint16_t>(offset), data, 16);
      }
    }
    out << ":00000001FF\r\n";
    return path;
  }();
  return file;
}

void BM_CheckAndSplitHexFile(benchmark::State& state) {
  const programmer::RegionFiles regions{"PROGMEM.TXT", "EEDATA.TXT", "USERID.TXT", "CONFIG.TXT"};
  platform::fakes::ScriptedPrompter prompter;
  // Generates the file before the timed loop if it does not exist yet.
  const std::string path = LargeHexFile().string();
  for (auto _ : state) {
    const int rows = programmer::SplitHexFile(Folder(), regions, path, prompter);
    // One row per data record is expected: 32 blocks of 4096 records, 131072 in all.
    if (rows != 0x20 * 0x1000) state.SkipWithError("split failed");
    benchmark::DoNotOptimize(rows);
  }
  // Counts the characters of the HEX text, not the bytes decoded from it.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(LargeHexFile())));
}
BENCHMARK(BM_CheckAndSplitHexFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SrecCatReadWrite(benchmark::State& state) {
  const std::string command = "srec_cat '" + LargeHexFile().string() + "' -intel -o '" +
                              (Folder() / "srec_out.hex").string() + "' -intel >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("srec_cat failed (tools/install-deps.sh installs srecord)");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(LargeHexFile())));
}
// Real time is needed here because srec_cat works in a child process, whose CPU time is not this
// thread's. The figure includes starting the shell.
BENCHMARK(BM_SrecCatReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Skips aggregates and failed runs, so a failed benchmark leaves no time behind. With
  // repetitions the last one stays.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto loader = reporter.times.find("BM_CheckAndSplitHexFile");
  const auto srec = reporter.times.find("BM_SrecCatReadWrite");
  // Both times are missing unless both benchmarks ran, for instance under a filter; both use
  // milliseconds, so the quotient has no unit.
  if (loader != reporter.times.end() && srec != reporter.times.end() && srec->second > 0)
    std::cout << "CheckHexFile+SplitHexFile / srec_cat read+write: " << loader->second / srec->second << "\n";
  benchmark::Shutdown();
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing at the end of the run.
  fs::remove_all(Folder(), ignored);
  return 0;
}
