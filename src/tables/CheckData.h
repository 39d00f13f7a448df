#pragma once
// `feral-cities --check-data DIR`: loads and validates the ten tables from DIR
// with the game's own loader (no window, no profile) and lists every problem.
#include <iosfwd>
#include <string>
#include <vector>

struct CheckDataResult {
  int exitCode = 0;                   ///< 0 all tables loaded (warnings allowed), 2 a data error
  std::vector<std::string> errors;    ///< "file:line:col: what"
  std::vector<std::string> warnings;  ///< "file:line:col: what"
};

/// Loads every table of `dir` (DIR/gun.txt, ...), runs the city enemy check and
/// the completeness checks (stages, talent ranks, cities, bounties, local row 1).
/// The tables stay loaded afterwards; the source directory is restored.
CheckDataResult checkData(const std::string& dir);

/// checkData, printing "error: ..." and "warning: ..." lines and a summary to `out`.
/// Returns the exit code: 0 when all load (warnings allowed), 2 on a data error.
int runCheckData(const std::string& dir, std::ostream& out);
int runCheckData(const std::string& dir);
