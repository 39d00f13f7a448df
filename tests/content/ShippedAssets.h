#pragma once
// Tests over the shipped assets folder: the asset roots point at it and the
// shipped tables are loaded once for the whole suite.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Resources.h"
#include "tables/DataTableManager.h"

class ShippedAssetsTest : public ::testing::Test {
 protected:
  static inline const std::filesystem::path kAssets = std::filesystem::path(FC_SOURCE_DIR) / "assets";
  static void SetUpTestSuite() {
    eng::Resources::setRoots(kAssets, kAssets / "built");
    DataTableManager::reset();
    DataTableManager::init();
  }
  static void TearDownTestSuite() {
    DataTableManager::reset();
    eng::Resources::useDefaultRoots();
  }
};
