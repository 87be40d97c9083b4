/*
 * Runs a program to its end with its three standard streams redirected to files in a temporary
 * folder, then reads those files back into a Result. Because whole files are used, neither side
 * can block on a full pipe, but a caller can't react to an answer while the program runs.
 * Tessaro() adds the binary and a data folder, then goes through RunProgram().
 */
#include "tests/e2e/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/engine_fixture.h"

namespace tessaro::test {

namespace {
// A file that can't be opened reads as empty.
std::string Slurp(const std::string& path) {
  std::string all;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
    std::fclose(f);
  }
  return all;
}
}  // namespace

Result RunProgram(const std::vector<std::string>& argv, const std::string& input, const Env& env,
                  const std::string& cwd) {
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
    // Runs in the child only, so the test process keeps its own environment.
    for (const auto& [name, value] : env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<std::string> args = argv;
    // The pointers refer into args, which must stay unchanged until execvp; the list has to end in
    // a null pointer.
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    execvp(raw[0], raw.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  // Death by a signal maps as in a shell: signal 11 gives 139.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::string all = Slurp(out);
  size_t start = 0;
  // Only text ended by a newline counts: "a\nb" yields just "a".
  for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
    r.lines.push_back(all.substr(start, nl - start));
  r.err = Slurp(err);
  return r;
}

Result Tessaro(const std::vector<std::string>& args, const std::string& input,
               const std::string& dataDir) {
  // Must outlive the run, as the default data folder lies inside it.
  TempDir dir;
  std::vector<std::string> full = {TESSARO_BINARY, "--data-dir",
                                   dataDir.empty() ? dir / "data" : dataDir};
  full.insert(full.end(), args.begin(), args.end());
  return RunProgram(full, input);
}

}  // namespace tessaro::test
