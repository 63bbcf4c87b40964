// Programs started by the game: posix_spawnp and waitpid. A program started without a wait is
// remembered and collected later, without blocking, so that it leaves no zombie behind.
// Needs: POSIX spawn, wait and pipes.
#include "platform/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace kestrum::platform {

namespace {

// Pids that spawnProgram started and no one has reaped yet. waitForExit drops one, and
// collectEndedPrograms drops those that have ended. runForOutput never adds its child here, since
// it waits for it before it returns.
std::vector<pid_t> unwaited;

// The pointers point into the strings of words, so words must outlive the returned vector. The
// closing null ends the argument list for posix_spawnp.
std::vector<char*> argumentVector(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// An exit gives its own status. A death by signal 9 gives 128 + 9 = 137. Any other wait status
// gives 1.
int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

bool spawnWith(const std::vector<std::string>& words, posix_spawn_file_actions_t* actions,
               pid_t* pid) {
  // An empty list or an empty program name is refused before any spawn is tried.
  if (words.empty() || words[0].empty()) return false;
  std::vector<char*> argv = argumentVector(words);
  return posix_spawnp(pid, argv[0], actions, nullptr, argv.data(), environ) == 0;
}

}  // namespace

bool spawnProgram(const std::vector<std::string>& words, int* processId) {
  // Reaps ended programs first, so the list stays short across many spawns.
  collectEndedPrograms();
  pid_t pid = 0;
  if (!spawnWith(words, nullptr, &pid)) return false;
  unwaited.push_back(pid);
  *processId = pid;
  return true;
}

int waitForExit(int processId) {
  int waitStatus = 0;
  pid_t result;
  // Retries while a signal interrupts the wait. On any other failure the result is 1, and the pid
  // still leaves the list.
  do {
    result = waitpid(processId, &waitStatus, 0);
  } while (result < 0 && errno == EINTR);
  unwaited.erase(std::remove(unwaited.begin(), unwaited.end(), processId), unwaited.end());
  return result == processId ? statusOf(waitStatus) : 1;
}

void collectEndedPrograms() {
  std::erase_if(unwaited, [](pid_t pid) {
    int waitStatus = 0;
    pid_t result = waitpid(pid, &waitStatus, WNOHANG);
    // 0 means the child still runs, so it stays in the list. ECHILD means it is no longer this
    // process's child, so it is dropped as well.
    return result == pid || (result < 0 && errno == ECHILD);
  });
}

bool runForOutput(const std::vector<std::string>& words, std::string* output, int* status) {
  output->clear();
  int fds[2];
  // With O_CLOEXEC, neither end leaks into the child; only the dup2 copy becomes its standard
  // output.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t pid = 0;
  bool started = spawnWith(words, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, so read sees end of file once the child exits.
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    return false;
  }
  char buffer[512];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output->append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int waitStatus = 0;
  pid_t result;
  do {
    result = waitpid(pid, &waitStatus, 0);
  } while (result < 0 && errno == EINTR);
  *status = result == pid ? statusOf(waitStatus) : 1;
  return true;
}

}  // namespace kestrum::platform
