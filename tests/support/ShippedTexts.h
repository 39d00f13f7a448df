#pragma once
// The game's text table as shipped (assets/data/local.txt), for tests that
// build a piece of the game without booting it but check what it says.
#include <fstream>
#include <sstream>
#include <string>

#include "tables/DataTableManager.h"

/// Loads the shipped text table into DataTableManager::localTable (the
/// profile's language picks the column; English by default).
inline void loadShippedTexts() {
  const std::string file = FC_SOURCE_DIR "/assets/data/local.txt";
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  DataTableManager::localTable = DataTableManager::parseTable<ModelLocal>(ss.str(), file);
}
