// fc-profile-check [--live] DATA_DIR: reads the stored profile of a game data directory
// the way the game does at boot, on a copy (the directory is never written),
// and prints one line:
//   PROFILE ok city=C stories=S hero=H gun=G pet=P ranks=R coin=N new=yes|no
// Exit 0 when the profile decodes cleanly (or none is stored yet: "PROFILE none"),
// 1 when it does not load, 2 on usage or store errors. Used by scripts/crashrun.
// --live reads the store in place while the game runs (the store's own
// locking gives a committed state; a store that is busy exits 2), without
// recovering or writing anything.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "profile/StoreManager.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  bool live = argc == 3 && std::string(argv[1]) == "--live";
  if (argc != 2 && !live) {
    std::fprintf(stderr, "usage: fc-profile-check [--live] DATA_DIR\n");
    return 2;
  }
  eng::setLogToStderr(false);
  fs::path src = fs::path(argv[argc - 1]) / "prefs.db";
  if (!fs::exists(src)) {
    std::printf("PROFILE none (no store yet)\n");
    return 0;
  }
  // Copy the store and its write-ahead log, so opening (which may recover
  // the log) changes nothing the next run of the game sees.
  fs::path tmp = fs::temp_directory_path() / ("fc-profile-check-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(tmp, ec);
  for (const char* sfx : {"", "-wal"}) {
    if (live) break;
    fs::path from = src.string() + sfx;
    if (fs::exists(from)) fs::copy_file(from, tmp / ("prefs.db" + std::string(sfx)), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::printf("PROFILE error: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
      fs::remove_all(tmp, ec);
      return 2;
    }
  }
  int rc = 0;
  std::optional<std::string> stored;
  {
    eng::Prefs store;
    // Read-only in place: a check never rebuilds or writes the running game's store.
    eng::PrefsStatus st = live ? store.open(src.string(), eng::Prefs::Mode::ReadOnly)
                               : store.open((tmp / "prefs.db").string());
    if (st != eng::PrefsStatus::Ok) {
      std::printf("PROFILE error: store does not open (%s)\n", eng::toString(st));
      fs::remove_all(tmp, ec);
      return live ? 2 : 1;
    }
    stored = store.get(StoreManager::STORE_KEY_ACTOR);
  }
  if (!stored) {
    std::printf("PROFILE none (store without a profile)\n");
  } else {
    // Decode on a scratch store: a value that does not decode is kept aside
    // by the loader, and that write must not reach the game's directory.
    eng::Prefs scratch;
    if (scratch.open((tmp / "scratch.db").string()) != eng::PrefsStatus::Ok) {
      std::printf("PROFILE error: no scratch store\n");
      fs::remove_all(tmp, ec);
      return 2;
    }
    scratch.set(StoreManager::STORE_KEY_ACTOR, *stored);
    StoreManager::useStore(&scratch);
    StoreManager::loadActor();
    const ActorInfo& a = StoreManager::actorInfo;
    if (!StoreManager::pendingUnreadableNotice.empty()) {
      std::printf("PROFILE bad: the stored profile does not decode cleanly\n");
      rc = 1;
    } else {
      int ranks = 0;
      for (const Hero* h : {&a.hero, &a.gun, &a.pet}) ranks += h->s1 + h->s2 + h->s3 + h->s4 + h->s5;
      std::printf("PROFILE ok city=%d stories=%zu hero=%d gun=%d pet=%d ranks=%d coin=%d new=%s\n", a.city,
                  a.storyList.size(), a.hero.id, a.gun.id, a.pet.id, ranks, a.coin, a.isNew ? "yes" : "no");
    }
    StoreManager::reset();
  }
  fs::remove_all(tmp, ec);
  return rc;
}
