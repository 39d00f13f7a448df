#pragma once
// The software renderer compiles shaders with a large compiler library whose
// machine code runs only while a shader is being built. Once built, those code
// pages sit in the process's resident set (50 MB of the desktop game's 150 MB
// in a city fight) for nothing. `release` drops them from this process: they
// stay in the system's file cache, and a later compile maps them back in
// (minor faults, a few ms added to that compile). Only read-and-execute
// mappings of the file are touched: their pages are never written, so
// dropping them loses nothing. No-op where the renderer is not software or
// the system is not Linux.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::desk {

class CompilerPages {
 public:
  /// Finds the compiler's code mappings in this process (after the GL context
  /// is made; before, the driver has not loaded it). False when there are none.
  bool find();
  /// Drops the resident code pages of the mappings found: 6 us when none are
  /// resident, 1-2 ms after a compile (about 20 MB of them).
  void release();
  /// Forgets the mappings, before the GL context goes: the driver may unload
  /// the library with it, and its addresses may then hold other memory.
  void forget() { ranges_.clear(); }
  /// Bytes of code mapped (resident or not) [B].
  size_t mappedBytes() const;

 private:
  struct Range {
    uintptr_t begin, end;
  };
  std::vector<Range> ranges_;
};

}  // namespace eng::desk
