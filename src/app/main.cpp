// feral-cities: the desktop game and its headless simulator (and, built with
// emscripten, the same game in a web page).
#include <cstdio>

#include "core/GameApp.h"
#include "platform/App.h"
#include "platform/Resources.h"
#include "profile/BackupCommand.h"
#include "tables/CheckData.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#include "profile/StoreManager.h"
#endif

int main(int argc, char** argv) {
  int code = 0;
  auto opt = eng::parseCommandLine(argc, argv, code);
  if (!opt) return code;
  if (!opt->checkData.empty()) {
    // Scene names and templates the tables refer to are looked up where the game finds them.
    eng::Resources::useDefaultRoots();
    return runCheckData(opt->checkData);
  }
  if (opt->listBackups || !opt->restoreBackup.empty()) return runBackupCommand(*opt);
#ifdef __EMSCRIPTEN__
  if (!opt->headless) {
    // The page owns the loop and the program outlives main: the game lives on the heap.
    auto* game = new GameApp(*opt);
    if (int rc = game->boot(); rc != 0) return rc;
    eng::web::onPageHidden([] { StoreManager::flushNow(); });
    eng::web::setProbedWorld(&game->world());
    eng::web::runMainLoop([game] { return game->frame(); }, [game] { game->saveOnExit(); });
  }
  // Headless (the build run by node): no page, so the same blocking loop as natively.
#endif
  GameApp app(*opt);
  if (int rc = app.boot(); rc != 0) return rc;
  if (!opt->bakeNavmesh.empty()) return app.bakeNavmeshes(opt->bakeNavmesh);
  return app.run();
}
