#pragma once
// The packages the game's files arrive in. On the desktop every file is there
// from the start and every package reads ready. The browser build downloads a
// base package before main (boot, tables, UI, sounds, the hall) and the rest
// when first needed: one package per chapter of cities, the CJK font. A scene
// change waits for the scene's package (World holds the pending load), and the
// loading screen shows the bytes received.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng::packs {

struct Status {
  int64_t received = 0;  ///< bytes of the package received so far [B]
  int64_t total = 0;     ///< size of the package [B]; 0 when there is nothing to fetch
  bool ready = true;     ///< every file of the package is in place
  bool failed = false;   ///< the fetch gave up after its retries; retry() starts it again
  std::string name;      ///< the package ("" when the files are all here)
  std::string error;     ///< why the last fetch failed, for the player
};

/// What scene `scene` needs: starts fetching its package if it is not here
/// (once; a fetch under way or failed is left as it is) and reports it.
Status forScene(std::string_view scene);

/// The same for the package a file is in: files of a package not yet here
/// exist but are empty (see web/pre.js); a reader that meets one waits for it.
Status forFile(const std::filesystem::path& file);

/// The same for a package by name (e.g. "cjk", the CJK font).
Status want(std::string_view pack);

/// Starts a failed package's fetch again (nothing when it has not failed).
void retry(std::string_view pack);

}  // namespace eng::packs
