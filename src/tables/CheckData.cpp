#include "tables/CheckData.h"

#include <exception>
#include <iostream>

#include "tables/DataTableManager.h"

CheckDataResult checkData(const std::string& dir) {
  using M = DataTableManager;
  CheckDataResult r;
  M::reset();
  M::setSourceDir(dir);
  // The boot's own pass: what it rejects is rejected here, with the same first error.
  try {
    M::loadAndValidate();
  } catch (const std::exception& e) {  // nothing the pass should let out, but never an abort
    M::errors.emplace_back(dir, 0, 0, std::string("the check stopped: ") + e.what());
  }
  for (const eng::DataError& e : M::errors) r.errors.push_back(e.what());
  for (const DataWarning& w : M::warnings) r.warnings.push_back(w.where());
  M::collectErrors = false;
  M::setSourceDir({});
  r.exitCode = r.errors.empty() ? 0 : 2;
  return r;
}

int runCheckData(const std::string& dir, std::ostream& out) {
  CheckDataResult r = checkData(dir);
  for (const std::string& e : r.errors) out << "error: " << e << "\n";
  for (const std::string& w : r.warnings) out << "warning: " << w << "\n";
  out << "check-data " << dir << ": " << r.errors.size() << " error(s), " << r.warnings.size() << " warning(s)\n";
  return r.exitCode;
}

int runCheckData(const std::string& dir) { return runCheckData(dir, std::cout); }
