// Quendalore's start: from process start to the frame that shows the grid, the median of 5
// runs. The game is told to save its picture (KESTRUM_SCREENSHOT) right after it draws the
// grid, so the picture file appearing marks the grid's frame. Needs a display and the game
// built beside the benchmarks: scripts/run-in-xvfb build/bench/quendalore_startup_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::filesystem::path buildFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Milliseconds from fork until the game starts saving its grid picture, or -1.
double timeOneStart(const std::string& game, const std::string& picture) {
  std::filesystem::remove(picture);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("KESTRUM_SCREENSHOT", picture.c_str(), 1);
    ::setenv("KESTRUM_SEED", "2026", 1);
    ::execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return -1.0;
  double ms = -1.0;
  for (int i = 0; i < 20000; ++i) {
    if (std::filesystem::exists(picture)) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count();
      break;
    }
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return -1.0;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return ms;
}

void quendaloreStartToGrid(benchmark::State& state) {
  std::string game = (buildFolder() / "game" / "quendalore").string();
  std::string picture = (std::filesystem::temp_directory_path() /
                         ("quendalore_bench_" + std::to_string(::getpid()) + ".png"))
                            .string();
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    for (int run = 0; run < 5; ++run) times.push_back(timeOneStart(game, picture));
  }
  std::filesystem::remove(picture);
  std::sort(times.begin(), times.end());
  if (times.front() < 0) state.SkipWithError("the game did not show its grid");
  state.counters["median_ms"] = times[2];
  state.counters["min_ms"] = times.front();
  state.counters["max_ms"] = times.back();
}

BENCHMARK(quendaloreStartToGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
