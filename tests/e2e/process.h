// Runs the game binary as a process: writes its standard input, collects its answers.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json.h"

namespace tessaro::test {

struct Result {
  int exitCode = -1;
  std::vector<std::string> lines;  // standard output, one answer a line
  std::string err;
};

// Environment changes for a child: a value sets the variable, nullopt removes it.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `argv` (argv[0] looked up on PATH unless it holds a '/') in `cwd` (empty: this folder)
// with `env` applied, writes `input` to its standard input and waits for it to end.
Result RunProgram(const std::vector<std::string>& argv, const std::string& input,
                  const Env& env = {}, const std::string& cwd = {});

// Starts tessaro with `args` (after "--data-dir DIR"; a fresh folder when `dataDir` is empty),
// writes `input` to its standard input and waits for it to end.
Result Tessaro(const std::vector<std::string>& args, const std::string& input,
               const std::string& dataDir = {});

inline engine::Json Parse(const std::string& line) {
  return engine::Json::parse(line, nullptr, false);
}

}  // namespace tessaro::test
