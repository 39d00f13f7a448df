/*
 * Scans the process's memory map for executable ranges of the LLVM library and keeps their
 * addresses, which `release` then hands to the kernel as pages to discard.
 */
#include "platform/desktop/CompilerPages.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#endif

#include "platform/Log.h"

namespace eng::desk {

bool CompilerPages::find() {
  ranges_.clear();
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // "begin-end perms offset dev inode path"
    std::istringstream in(line);
    std::string span, perms, offset, dev, inode, path;
    in >> span >> perms >> offset >> dev >> inode >> path;
    if (perms != "r-xp") continue;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: an anonymous mapping's empty path
    // stays empty and fails the prefix test below.
    const std::string file = path.substr(path.rfind('/') + 1);
    if (file.rfind("libLLVM", 0) != 0) continue;
    unsigned long long b = 0, e = 0;
    if (std::sscanf(span.c_str(), "%llx-%llx", &b, &e) != 2 || e <= b) continue;
    ranges_.push_back({uintptr_t(b), uintptr_t(e)});
  }
  if (!ranges_.empty()) log("DESKTOP", "shader compiler code: ", mappedBytes() >> 20, " MB mapped, dropped from memory between compiles");
#endif
  return !ranges_.empty();
}

void CompilerPages::release() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The ranges stay listed, so this can run again after each compile; before a successful `find`
  // the loop does nothing.
  for (const Range& r : ranges_) madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED);
#endif
}

size_t CompilerPages::mappedBytes() const {
  size_t n = 0;
  for (const Range& r : ranges_) n += r.end - r.begin;
  return n;
}

}  // namespace eng::desk
