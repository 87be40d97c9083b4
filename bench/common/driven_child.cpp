#include "bench/common/driven_child.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

namespace bench {

namespace {

// In the child, between fork and exec: `fd` as `target`, kept open across exec.
bool Onto(int fd, int target) {
  if (fd != target) return dup2(fd, target) == target;  // the copy is not closed on exec
  return fcntl(fd, F_SETFD, 0) == 0;
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Writes all of `data`; false when the reader has gone. SIGPIPE is held back on this thread for
// the write and taken off again if the write raised it, so a child that died only fails the write.
bool WriteAll(int fd, std::string_view data) {
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  bool ok = true;
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  if (!ok && errno == EPIPE && !sigismember(&before, SIGPIPE)) {
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return ok;
}

}  // namespace

DrivenChild::DrivenChild(const std::vector<std::string>& argv) {
  if (argv.empty()) return;
  // Everything the child needs is made before the fork: between fork and exec it only calls
  // functions that are safe there.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // The pipes' own ends (and /dev/null's) close at exec; their copies on 0, 1 and 2 stay.
    int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0 || !Onto(toChild[0], 0) || !Onto(fromChild[1], 1) || !Onto(devNull, 2))
      _exit(127);
    execv(args[0], args.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  if (pid < 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return;
  }
  pid_ = pid;
  in_ = toChild[1];
  out_ = fromChild[0];
}

DrivenChild::~DrivenChild() {
  if (started()) Finish();
}

std::string DrivenChild::Ask(std::string_view command) {
  if (in_ < 0) return {};
  std::string line(command);
  line += '\n';
  if (!WriteAll(in_, line)) return {};
  size_t end;
  while ((end = unread_.find('\n')) == std::string::npos) {
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::exchange(unread_, {});
    unread_.append(buf, static_cast<size_t>(n));
  }
  std::string answer = unread_.substr(0, end);
  unread_.erase(0, end + 1);
  return answer;
}

DrivenChild::Usage DrivenChild::Finish() {
  Usage result;
  if (!started()) return result;
  Ask(R"({"cmd":"quit"})");
  CloseIfOpen(in_);
  CloseIfOpen(out_);
  rusage usage{};
  while (wait4(pid_, &result.status, 0, &usage) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  unread_.clear();
  result.peakRssKiB = usage.ru_maxrss;
  result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return result;
}

}  // namespace bench
