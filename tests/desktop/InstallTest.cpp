// `cmake --install` lays out a runnable game: the installed binary reads its
// scenes from the share folder next to its bin folder, and the desktop entry,
// the icon and the AppStream entry are in place.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
int run(const std::string& cmd) {
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
}  // namespace

TEST(Install, BinaryFindsItsAssetsRelativeToItself) {
  TempDir tmp;
  fs::path prefix = tmp.path() / "prefix";
  fs::path buildDir = fs::path(FC_GAME_BINARY).parent_path();
  ASSERT_EQ(run("cmake --install '" + buildDir.string() + "' --prefix '" + prefix.string() + "' > '" +
                tmp.file("install.log") + "' 2>&1"),
            0)
      << slurp(tmp.path() / "install.log");

  fs::path share = prefix / "share";
  EXPECT_TRUE(fs::exists(prefix / "bin/feral-cities"));
  EXPECT_TRUE(fs::exists(share / "feral-cities/assets/scenes/loading.json"));
  EXPECT_TRUE(fs::exists(share / "feral-cities/assets/data/city.txt"));
  EXPECT_TRUE(fs::exists(share / "feral-cities/built/image/ui"));
  EXPECT_TRUE(fs::exists(share / "icons/hicolor/256x256/apps/feral-cities.png"));
  EXPECT_TRUE(fs::exists(share / "icons/hicolor/scalable/apps/feral-cities.svg"));
  EXPECT_FALSE(fs::exists(share / "feral-cities/assets/sounds")) << "sound recipes are build sources";
  std::string entry = slurp(share / "applications/feral-cities.desktop");
  EXPECT_NE(entry.find("Exec=" + (prefix / "bin/feral-cities").string()), std::string::npos) << entry;
  EXPECT_NE(entry.find("Icon=feral-cities"), std::string::npos);
  // The AppStream entry software centres read, pointing at the desktop entry.
  bool metainfo = false;
  for (const auto& e : fs::directory_iterator(share / "metainfo"))
    if (e.path().string().ends_with(".metainfo.xml")) {
      metainfo = true;
      EXPECT_NE(slurp(e.path()).find("<launchable type=\"desktop-id\">feral-cities.desktop</launchable>"),
                std::string::npos);
    }
  EXPECT_TRUE(metainfo) << "no share/metainfo/*.metainfo.xml";

  // A scene that exists only in the installed tree proves where the binary looks.
  std::ofstream(share / "feral-cities/assets/scenes/only_installed.json")
      << R"({"name": "only_installed", "nodes": [{"name": "Marker"}]})";
  std::string cmd = "cd / && env -u FC_ASSETS -u FC_BUILT_ASSETS '" + (prefix / "bin/feral-cities").string() +
                    "' --headless --frames 3 --scene only_installed --data-dir '" + tmp.file("data") + "' > '" +
                    tmp.file("run.log") + "' 2>&1";
  EXPECT_EQ(run(cmd), 0) << slurp(tmp.path() / "run.log");
  EXPECT_NE(slurp(tmp.path() / "run.log").find("scene=only_installed"), std::string::npos)
      << slurp(tmp.path() / "run.log");
}

// The AppStream entry as the build makes it passes the validator software
// centres use (offline: no URL is fetched).
TEST(Install, AppStreamEntryValidates) {
  if (run("command -v appstreamcli > /dev/null") != 0)
    GTEST_SKIP() << "appstreamcli is not installed (apt-get install appstream); the entry was not validated";
  TempDir tmp;
  const fs::path entry = fs::path(FC_GAME_BINARY).parent_path() / "feral-cities.metainfo.xml";
  ASSERT_TRUE(fs::exists(entry)) << entry;
  EXPECT_EQ(run("appstreamcli validate --no-net '" + entry.string() + "' > '" + tmp.file("validate.log") + "' 2>&1"), 0)
      << slurp(tmp.path() / "validate.log");
}
