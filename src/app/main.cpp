// feral-cities: the desktop game and its headless simulator.
#include <cstdio>

#include "core/GameApp.h"
#include "platform/App.h"
#include "platform/Resources.h"
#include "profile/BackupCommand.h"
#include "tables/CheckData.h"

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
  GameApp app(*opt);
  if (int rc = app.boot(); rc != 0) return rc;
  if (!opt->bakeNavmesh.empty()) return app.bakeNavmeshes(opt->bakeNavmesh);
  return app.run();
}
