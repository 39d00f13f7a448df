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

/// A whole data directory: the input is cut at each byte 0x1E into up to ten
/// pieces, piece k standing for table k (local, gun, enemy, pet, talentPet,
/// talentGun, talentHero, hero, city, kill). A missing piece or "=" keeps the
/// shipped table; "\x1fM" leaves the file out, "\x1fD" puts a directory in its
/// place, "\x1fL" a loop of links. The directory goes through --check-data's
/// pass and then through the boot's DataTableManager::init, which must agree:
/// init throws exactly when the check reports errors, and throws its first.
int dataDir(const uint8_t* data, size_t size);

/// A scene file plus its templates: the input is cut at each byte 0x1E; the
/// first piece is a scene file, the next ones (up to four) the templates
/// "Prefabs/Fuzz/1" to "Prefabs/Fuzz/4" it may refer to. The scene is loaded
/// through World::loadSceneNow, each template is instantiated with
/// World::instantiate, then three frames run.
int sceneFiles(const uint8_t* data, size_t size);

/// A fuzz-found fault that is not a crash (a broken invariant): aborts.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzzentry
