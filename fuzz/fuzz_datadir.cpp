// libFuzzer target: see fuzzentry::dataDir.
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzentry::dataDir(data, size); }
