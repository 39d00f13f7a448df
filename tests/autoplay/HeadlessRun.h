#pragma once
// The game binary run headless as its own process, its output kept: the bot's
// tests read the same lines scripts/campaign reads.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"

struct HeadlessRun {
  int exitCode = -1;  ///< the process's exit status; -1 when it did not exit normally
  std::string out;    ///< stdout and stderr together
};

/// Runs FC_GAME_BINARY with `args` (already quoted as the shell needs) and
/// --data-dir inside `dir`; the output goes through a file in `dir`.
inline HeadlessRun runHeadless(const TempDir& dir, const std::string& args) {
  const std::string log = dir.file("run.log");
  const std::string cmd = std::string("'") + FC_GAME_BINARY + "' " + args + " --data-dir '" + dir.file("data") +
                          "' > '" + log + "' 2>&1";
  HeadlessRun r;
  const int rc = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  r.out = ss.str();
  return r;
}
