#pragma once
// Entry points shared by the libFuzzer targets (fuzz/) and the regression
// suite (tests/fuzzregress/) that replays saved inputs through them.
//
// Each entry feeds one input to a real reader of the game. A data error the
// reader reports (eng::DataError / eng::ResourceError naming the file) is the
// expected answer to bad bytes; any other exception escapes and any memory or
// undefined-behaviour fault aborts, which is what the fuzzer looks for.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzentry {

/// Text table: the bytes parsed as each of the ten row types; a table that
/// reads as cities also goes through the enemy-reference check.
int table(const uint8_t* data, size_t size);

/// Stored profile. First byte even: the rest is the stored text itself
/// (Base64 of the cipher). Odd: the rest is profile JSON, enciphered first so
/// the JSON and field readers are reached. After loading, the clamped
/// ranges must hold and a save/reload must give the same profile.
int profile(const uint8_t* data, size_t size);

/// Scene or template JSON. First byte even: the rest is a scene file built
/// into a fresh world; odd: an object template instantiated there. Shipped
/// templates stay reachable by "template" references.
int scene(const uint8_t* data, size_t size);

/// A fuzz-found fault that is not a crash (a broken invariant): aborts.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzzentry
