// The desktop game under a virtual X server with Mesa's software renderer:
// a few hundred frames, then a screenshot that must show both the 3D view
// and the HUD. Skipped (with the reason) where xvfb-run is not installed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenshotStats.h"
#include "TempDir.h"
#include "platform/Json.h"
#include "platform/Image.h"

namespace fs = std::filesystem;
using desktest::onPath;
using desktest::readAll;
using desktest::RegionStats;
using desktest::stats;


namespace {

constexpr int kFrames = 240;

struct GameRun {
  int exitCode = -1;
  std::string log;
};

// Runs the game binary under xvfb-run with a 1280x720 screen. The test
// environment picks SDL's dummy video driver; the game must use X here. In
// sanitizer builds the leak check is off for this child: Mesa and fontconfig
// keep allocations to exit, and the engine's own leaks are caught by the
// headless suites.
GameRun runGame(const std::string& args, const fs::path& dir, const std::string& env = "") {
  fs::path log = dir / "run.log";
  std::string cmd = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + env +
                    " xvfb-run -a -s '-screen 0 1280x720x24' '" FC_GAME_BINARY "' --data-dir '" +
                    (dir / "data").string() + "' " + args + " > '" + log.string() + "' 2>&1";
  GameRun r;
  r.exitCode = desktest::runUnderXvfb(cmd, log);
  r.log = readAll(log);
  return r;
}

class DesktopScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); skipped";
  }
  TempDir tmp;
};

}  // namespace

// A street with buildings, people, fog, sun shadows and a spot light, under a
// HUD with a bar, coloured text in Latin, Cyrillic and CJK, and a fire button.
TEST_F(DesktopScreenshot, ProbeSceneShowsTheWorldAndTheHud) {
  fs::path png = tmp.path() / "probe.png";
  std::string env = "FC_ASSETS='" FC_TEST_FIXTURES "/desktop' FC_BUILT_ASSETS='" +
                    (fs::path(FC_GAME_BINARY).parent_path() / "assets").string() + "'";
  GameRun r = runGame("--scene probe --screenshot '" + png.string() + "' --at-frame " + std::to_string(kFrames), tmp.path(),
                  env);
  ASSERT_EQ(r.exitCode, 0) << r.log;
  EXPECT_NE(r.log.find("llvmpipe"), std::string::npos) << "expected Mesa's software renderer:\n" << r.log;
  eng::PixelImage img;
  std::string err;
  ASSERT_TRUE(eng::readImage(png.string(), img, &err)) << err << "\n" << r.log;
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);

  RegionStats world = stats(img, 300, 120, 980, 560);
  EXPECT_GT(world.lumaStdDev, 15) << "the 3D view looks flat";
  EXPECT_GT(world.colours, 60) << "the 3D view has too few colours to be a lit scene";

  RegionStats title = stats(img, 0, 0, 640, 64);
  EXPECT_GT(title.bright, 300) << "no HUD text in the top bar";
  EXPECT_GT(title.lumaStdDev, 25);

  // The eleven language names (Chinese, Japanese, Cyrillic, Latin with accents) on one strip.
  RegionStats languages = stats(img, 240, 664, 1040, 704);
  EXPECT_GT(languages.bright, 400) << "the language strip has no text";

  RegionStats fire = stats(img, 1090, 530, 1240, 680);
  EXPECT_GT(fire.red, 3000) << "the fire button sprite is missing";
}

// The game as shipped, from a returning player's profile: boot, loading and
// the hall with its HUD over the 3D view. The first, headless run makes the
// profile (a new player would be sent to the opening story instead).
TEST_F(DesktopScreenshot, HallShowsTheWorldAndTheHud) {
  std::string seed = "cd '" + tmp.path().string() + "' && '" FC_GAME_BINARY "' --headless --quiet --seed 1 --frames 200 --data-dir '" +
                     (tmp.path() / "data").string() + "' > seed.log 2>&1";
  ASSERT_EQ(std::system(seed.c_str()), 0) << readAll(tmp.path() / "seed.log");
  fs::path png = tmp.path() / "hall.png", tree = tmp.path() / "hall.json";
  GameRun r = runGame("--seed 1 --screenshot '" + png.string() + "' --dump-ui '" + tree.string() + "' --at-frame 400",
                      tmp.path());
  ASSERT_EQ(r.exitCode, 0) << r.log;
  ASSERT_NE(r.log.find("loaded 'base'"), std::string::npos) << "the hall was not reached:\n" << r.log;
  eng::PixelImage img;
  std::string err;
  ASSERT_TRUE(eng::readImage(png.string(), img, &err)) << err << "\n" << r.log;

  RegionStats bars = stats(img, 12, 11, 432, 141);  // hero health, energy and stamina
  EXPECT_GT(bars.red, 2000) << "no health bar in the HUD";
  EXPECT_GT(bars.lumaStdDev, 20);
  RegionStats fire = stats(img, 1075, 515, 1245, 685);
  EXPECT_GT(fire.red, 3000) << "no fire button in the HUD";
  RegionStats world = stats(img, 400, 250, 1000, 500);
  EXPECT_GT(world.lumaStdDev, 12) << "the 3D view of the hall is close to one flat colour";
  EXPECT_GT(world.colours, 30);

  // The UI tree of the same frame places the health bar where the picture has it.
  eng::Json doc;
  ASSERT_TRUE(eng::Json::parse(readAll(tree), doc).ok) << readAll(tree);
  std::string scene;
  doc.read("scene", scene);
  EXPECT_EQ(scene, "base");
  bool found = false;
  const auto list = doc.get("elements");
  ASSERT_TRUE(list.has_value());
  for (size_t i = 0; i < list->size(); ++i) {
    const eng::Json e = *list->at(i);
    std::string path;
    e.read("path", path);
    if (path.find("heroPanel/hp/fill") == std::string::npos) continue;
    found = true;
    const eng::Json rect = *e.get("rect");
    int x = -1, y = -1, w = -1, h = -1;
    rect.read("x", x);
    rect.read("y", y);
    rect.read("w", w);
    rect.read("h", h);
    const RegionStats bar = stats(img, x, y, x + w, y + h);
    EXPECT_GT(bar.red, w * h / 3) << "the tree's health bar at " << x << "," << y << " " << w << "x" << h
                                  << " is red on the picture";
    break;
  }
  EXPECT_TRUE(found) << "no health bar in the UI tree";
}

TEST_F(DesktopScreenshot, UnwritableFileFailsTheRunWithTheReason) {
  std::string env = "FC_ASSETS='" FC_TEST_FIXTURES "/desktop' FC_BUILT_ASSETS='" +
                    (fs::path(FC_GAME_BINARY).parent_path() / "assets").string() + "'";
  GameRun r = runGame("--scene probe --screenshot /nonexistent-dir/shot.png --at-frame 2", tmp.path(), env);
  EXPECT_EQ(r.exitCode, 1) << r.log;
  EXPECT_NE(r.log.find("could not be written"), std::string::npos) << r.log;
}

TEST(DesktopNoDisplay, SuggestsHeadless) {
  TempDir tmp;
  fs::path log = tmp.path() / "run.log";
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" FC_GAME_BINARY "' --data-dir '" +
                    (tmp.path() / "data").string() + "' --frames 1 > '" + log.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
  EXPECT_NE(readAll(log).find("--headless"), std::string::npos) << readAll(log);
}
