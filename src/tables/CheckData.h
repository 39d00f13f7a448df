#pragma once
// `feral-cities --check-data DIR`: loads and validates the ten tables from DIR
// with the boot's own pass (DataTableManager::loadAndValidate: no window, no
// profile) and lists every problem. Scene names and templates are looked up
// in the asset root (FC_ASSETS, as for the game).
#include <iosfwd>
#include <string>
#include <vector>

struct CheckDataResult {
  int exitCode = 0;                   ///< 0 all tables loaded (warnings allowed), 2 a data error
  std::vector<std::string> errors;    ///< "file:line:col: what"
  std::vector<std::string> warnings;  ///< "file:line:col: what"
};

/// Loads every table of `dir` (DIR/gun.txt, ...) and validates them as the boot
/// does; never throws, and a file that cannot be read is an error like any
/// other. The tables stay loaded afterwards; the source directory is restored.
CheckDataResult checkData(const std::string& dir);

/// checkData, printing "error: ..." and "warning: ..." lines and a summary to `out`.
/// Returns the exit code: 0 when all load (warnings allowed), 2 on a data error.
int runCheckData(const std::string& dir, std::ostream& out);
int runCheckData(const std::string& dir);
