// What one "Dynamic Reading" tick of the user screen costs the program's own
// thread: the maintenance switch, the whole block read, the screen filled,
// the live values, the output and the volume (237 command cycles), against
// the in-process simulator with no latency. The simulator's thread is not
// counted: the CPU figure is the tick's own.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <chrono>
#include <thread>

#include "tests/app/user_screen_fixture.h"

namespace {

void BM_DynamicReadingTick(benchmark::State& state) {
  app::testing::UserScreenTest fixture;
  app::SecondScreen& user = fixture.User();
  // The program's config.xml was written long before: past the timestamp
  // resolution its lookups trust the file's stamp.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (auto _ : state) user.Timer_Timer();
  if (fixture.session.state.TimeOut) state.SkipWithError("the meter timed out");
}
BENCHMARK(BM_DynamicReadingTick)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
