// libFuzzer target: see fuzzentry::scene.
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzentry::scene(data, size); }
