/*
 * Runs one backup command without starting the game: it prepares the data directory, takes its
 * lock, then either restores the named backup or prints the backups found there. The lock comes
 * before both branches, so a listing is refused too while another instance holds the directory.
 * Failures up to that point, and a failed restore, end with a message on stderr and exit code 1.
 */
#include "profile/BackupCommand.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "platform/Log.h"
#include "profile/StoreManager.h"

namespace {
std::string timeText(int64_t t) {
  // stampTime gives 0 when a name carries no stamp, so 0 and below print as words instead of a
  // date in 1970.
  if (t <= 0) return "unknown time";
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}
}  // namespace

int runBackupCommand(const eng::AppOptions& opt) {
  eng::setLogToStderr(false);
  std::string dir;
  try {
    dir = eng::prepareDataDir(opt.dataDir, nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "feral-cities: %s\n", e.what());
    return 1;
  }
  // A running game would write its own profile over a restored one.
  std::string busy;
  if (!eng::lockDataDir(dir, busy)) {
    std::fprintf(stderr, "feral-cities: %s\n", busy.c_str());
    return 1;
  }
  if (!opt.restoreBackup.empty()) {
    std::string error;
    if (!StoreManager::restoreBackup(dir, opt.restoreBackup, error)) {
      std::fprintf(stderr, "feral-cities: --restore-backup: %s\n", error.c_str());
      return 1;
    }
    std::printf("restored '%s' as the current profile (the one it replaced is kept as a backup)\n",
                opt.restoreBackup.c_str());
    return 0;
  }
  const auto backups = StoreManager::listBackups(dir);
  // Having no backups is not an error: the loop below prints nothing and the exit code is still 0.
  if (backups.empty()) std::printf("no backups in %s\n", dir.c_str());
  for (const auto& b : backups) {
    if (b.decodes)
      std::printf("%s  %s  %s  city %d, %d coins\n", b.name.c_str(), b.isFile ? "file" : "key",
                  timeText(b.time).c_str(), b.city, b.coin);
    else
      std::printf("%s  %s  %s  does not decode: %s\n", b.name.c_str(), b.isFile ? "file" : "key",
                  timeText(b.time).c_str(), b.why.c_str());
  }
  return 0;
}
