// libFuzzer target: see fuzzentry::sceneFiles.
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzentry::sceneFiles(data, size); }
