#include "tests/e2e/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/engine_fixture.h"

namespace tessaro::test {

Result Tessaro(const std::vector<std::string>& args, const std::string& input,
               const std::string& dataDir) {
  TempDir dir;
  std::string in = dir / "in.txt", out = dir / "out.txt", err = dir / "err.txt";
  FILE* f = std::fopen(in.c_str(), "wb");
  std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);
  pid_t pid = fork();
  if (pid == 0) {
    freopen(in.c_str(), "rb", stdin);
    freopen(out.c_str(), "wb", stdout);
    freopen(err.c_str(), "wb", stderr);
    std::vector<std::string> full = {TESSARO_BINARY, "--data-dir",
                                     dataDir.empty() ? dir / "data" : dataDir};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TESSARO_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (FILE* o = std::fopen(out.c_str(), "rb")) {
    char buf[65536];
    std::string all;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, o)) > 0) all.append(buf, n);
    std::fclose(o);
    size_t start = 0;
    for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
      r.lines.push_back(all.substr(start, nl - start));
  }
  if (FILE* e = std::fopen(err.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, e)) > 0) r.err.append(buf, n);
    std::fclose(e);
  }
  return r;
}

}  // namespace tessaro::test
