#pragma once
// The command-line tools for kept profiles: --list-backups and --restore-backup.
#include "platform/App.h"

/// Runs the backup command of `opt` on its data directory and returns the
/// exit code (0 done, 1 refused: another instance, unknown or undecodable
/// backup, store not writable). Prints to stdout, errors to stderr.
int runBackupCommand(const eng::AppOptions& opt);
