// bench/common/driven_child.h: a program started as a child process and spoken to over its
// standard input and output, one JSON line each way (the game's `--drive`, or a program that
// answers the same way); its standard error goes to /dev/null. Once it has quit, wait4 says what
// the run cost: the peak resident memory and the CPU time of all its threads.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace bench {

class DrivenChild {
 public:
  // Starts the program at the path argv[0] (no PATH search) with argv. When the pipes or the
  // fork fail, started() is false, Ask answers "" and Finish reports zeros.
  explicit DrivenChild(const std::vector<std::string>& argv);
  // Finishes the child when Finish has not.
  ~DrivenChild();
  DrivenChild(const DrivenChild&) = delete;
  DrivenChild& operator=(const DrivenChild&) = delete;

  bool started() const { return pid_ > 0; }
  // For reads under /proc/PID while the child runs; -1 once it has finished.
  pid_t pid() const { return pid_; }

  // Sends one command line and reads one answer line (both without the newline). A child that
  // has gone answers "" (or the part of a line it wrote before it went), and never kills this
  // process through SIGPIPE.
  std::string Ask(std::string_view command);

  struct Usage {
    long peakRssKiB = 0;
    double cpuSeconds = 0;  // user and system, all threads
    int status = 0;         // as wait4 gives it
  };
  // Sends the driver's quit, reads its answer, closes the pipes and waits for the child.
  Usage Finish();

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string unread_;  // what came after the last answer's newline
};

}  // namespace bench
