#pragma once
// A forked copy of the test process running one function, for tests of what happens across processes:
// a second game on the same folder, a save killed half way, a load that might block.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace cr::testing {

class ChildProcess {
 public:
  /// Forks and runs `body` in the child, which then exits with the code it returns (kThrew when it
  /// throws). The child never returns into the test framework: nothing after `body` runs in it.
  explicit ChildProcess(const std::function<int()>& body) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    int code = kThrew;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  static constexpr int kThrew = 120;
  ~ChildProcess() { kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  /// SIGKILL and reap; nothing when it has already been reaped.
  void kill() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    wait();
  }

  /// Waits for the child to end; its wait status.
  int wait() {
    if (!reaped_) {
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
    }
    return status_;
  }

  /// Waits at most `limit` for the child to end: its wait status, or nullopt when it still runs.
  std::optional<int> waitFor(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!reaped_) {
      const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
      if (r == pid_) {
        reaped_ = true;
        break;
      }
      if (std::chrono::steady_clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return status_;
  }

  /// Whether a wait status is a normal exit with code 0.
  static bool succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

}  // namespace cr::testing
