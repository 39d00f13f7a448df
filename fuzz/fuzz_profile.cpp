// libFuzzer target: see fuzzentry::profile.
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzentry::profile(data, size); }
