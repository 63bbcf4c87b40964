// Start-up time: from process start to the first presented frame, the median of 5 runs of the
// frame demo (it prints "started" once start-up has presented its first frame). Needs a
// display: run it under scripts/run-in-xvfb.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string demoPath() {
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "tools" / "frame_demo").string();
}

// Milliseconds from fork to the demo's "started" line, or -1.
double timeOneStart(const std::string& demo) {
  int fds[2];
  if (::pipe(fds) != 0) return -1.0;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(demo.c_str(), demo.c_str(), "2", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string seen;
  char buffer[256];
  double ms = -1.0;
  while (ssize_t n = ::read(fds[0], buffer, sizeof buffer)) {
    if (n < 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (seen.find("started") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count();
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ms;
}

void startupToFirstFrame(benchmark::State& state) {
  std::string demo = demoPath();
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    for (int run = 0; run < 5; ++run) times.push_back(timeOneStart(demo));
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[2];
  state.counters["min_ms"] = times.front();
  state.counters["max_ms"] = times.back();
}

BENCHMARK(startupToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
