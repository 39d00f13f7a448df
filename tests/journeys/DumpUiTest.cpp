// --dump-ui on the shipped program: the visible UI tree a bug report carries,
// written at a frame by the real binary, headless.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "platform/Json.h"

namespace {

// rc is -1 when popen fails or the status is not a normal exit. A binary the shell cannot find
// shows up as 127 instead.
struct GameRun {
  int rc = -1;
  std::string out;
};

/// Runs the game binary with `args` (headless, quiet) and collects its stdout.
GameRun game(const std::string& args) {
  // The dummy driver lets the game run without a sound device. The binary's path is quoted here,
  // but `args` goes to the shell as it is, so callers quote their own paths.
  const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + FC_GAME_BINARY + "' --headless --quiet " + args;
  GameRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // The output has been read to its end by now, so the game cannot be stuck on a full pipe while
  // pclose waits for it. pclose returns a wait status, not the exit code, hence the macros.
  const int status = pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

eng::Json readTree(const std::filesystem::path& file) {
  std::ifstream f(file);
  std::stringstream ss;
  ss << f.rdbuf();
  eng::Json j;
  const auto res = eng::Json::parse(ss.str(), j);
  // EXPECT rather than ASSERT, because ASSERT needs a void function. After a parse error the
  // caller goes on with whatever `j` holds.
  EXPECT_TRUE(res.ok) << file << ": " << res.error;
  return j;
}

/// The first element whose path ends with `suffix`, or null.
eng::Json element(const eng::Json& tree, const std::string& suffix) {
  const auto list = tree.get("elements");
  if (!list) return {};
  for (size_t i = 0; i < list->size(); ++i) {
    eng::Json e = *list->at(i);
    std::string path;
    e.read("path", path);
    // The length test comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the suffix. With the suffix "btnCure", "hud/btnCurePet" is compared by its last
    // seven characters, "CurePet", and does not match.
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) return e;
  }
  return {};
}

std::string str(const eng::Json& e, const char* key) {
  std::string s;
  e.read(key, s);
  return s;
}
double num(const eng::Json& e, const char* key) {
  // Starts at -1, which no check in these tests expects, so a key that read leaves unfilled stands
  // out.
  double v = -1;
  e.read(key, v);
  return v;
}

TEST(DumpUi, HeadlessWritesTheVisibleTreeAtTheFrameInTheGivenSizeAndExits) {
  TempDir dir;
  const auto file = dir.path() / "ui.json";
  const GameRun r = game("--seed 3 --start-city 1 --size 1600x900 --data-dir '" + dir.path().string() + "' --dump-ui '" +
                     file.string() + "' --at-frame 700");
  // ASSERT, since a failed run may have left no file for the checks below to read.
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("frames=700"), std::string::npos) << "stops at the frame of the dump: " << r.out;
  const eng::Json tree = readTree(file);
  EXPECT_EQ(num(*tree.get("screen"), "width"), 1600);
  EXPECT_EQ(num(*tree.get("screen"), "height"), 900);
  EXPECT_EQ(str(tree, "scene"), "base");

  const eng::Json menu = element(tree, "fightUI/btnMenu");
  ASSERT_FALSE(menu.isNull()) << "the hall's HUD";
  EXPECT_EQ(str(menu, "kind"), "button");
  // Starts at the failing value, so the check passes only if the dump really says true.
  // `overflows` below starts at true for the same reason.
  bool taps = false;
  menu.read("takesTaps", taps);
  EXPECT_TRUE(taps);
  const eng::Json rect = *menu.get("rect");
  // The button's left edge must lie right of x = 800 and its top edge above y = 225.
  EXPECT_GT(num(rect, "x"), 1600 * 0.5) << "top right, in pixels of the 1600x900 screen";
  EXPECT_LT(num(rect, "y"), 900 * 0.25) << "y counts from the top, as in a screenshot";
  EXPECT_GT(num(rect, "w"), 0);

  const eng::Json coins = element(tree, "fightUI/coins/value/text");
  EXPECT_EQ(str(coins, "kind"), "label");
  // The data directory is fresh, so this is the purse of a new profile.
  EXPECT_EQ(str(coins, "text"), "300");
  bool overflows = true;
  coins.read("overflows", overflows);
  EXPECT_FALSE(overflows);
  const eng::Json hp = element(tree, "heroPanel/hp/fill");
  EXPECT_EQ(str(hp, "kind"), "bar");
  EXPECT_GT(num(hp, "fill"), 0.5);
  EXPECT_TRUE(element(tree, "btnCure").isNull()) << "hidden widgets are not listed";
}

TEST(DumpUi, AnUnwritableFileFailsTheRun) {
  TempDir dir;
  const GameRun r = game("--seed 3 --data-dir '" + dir.path().string() + "' --dump-ui '" +
                     (dir.path() / "no-such-folder" / "ui.json").string() + "' --at-frame 5");
  // Exactly 1 is asked for, so neither a failed popen (-1) nor a missing binary (127) can pass as
  // the expected refusal.
  EXPECT_EQ(r.rc, 1);
}

/// Two dumps a few hundred frames apart of one seeded automatic game in city 1
/// show the energy being spent: the number and the bar both move.
TEST(DumpUi, SeededAutoplayInCityOneShowsEnergyMovingBetweenTwoDumps) {
  TempDir dir;
  // All three runs share the seed and these flags; the frame count taken from the first is only
  // meaningful for the others because of that.
  const std::string common = "--seed 5 --autoplay --until-city 1 ";
  // Where city 1 ends in this seeded game.
  const GameRun whole = game(common + "--data-dir '" + (dir.path() / "whole").string() + "'");
  ASSERT_EQ(whole.rc, 0) << whole.out;
  // The matches point into whole.out, so that string has to stay alive and unchanged until m[1]
  // has been read.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(whole.out, m, std::regex("scene=city01 frames=([0-9]+)"))) << whole.out;
  const long end = std::stol(m[1]);
  constexpr long kApart = 300;
  // If city 1 ended at frame 4200, the dumps would be taken at 3600 and 3900, both before its end.
  const long at[2] = {end - 2 * kApart, end - kApart};
  eng::Json tree[2];
  for (int i = 0; i < 2; ++i) {
    // Each run gets its own data directory. A profile saved by an earlier run would change the
    // starting state and could shift the frames.
    const auto data = dir.path() / ("run" + std::to_string(i));
    const auto file = dir.path() / ("ui" + std::to_string(i) + ".json");
    const GameRun r = game(common + "--data-dir '" + data.string() + "' --dump-ui '" + file.string() + "' --at-frame " +
                       std::to_string(at[i]));
    ASSERT_EQ(r.rc, 0) << r.out;
    tree[i] = readTree(file);
    // Guards the frame arithmetic: a dump from another scene would make the comparison below
    // meaningless.
    ASSERT_EQ(str(tree[i], "scene"), "city01") << "frame " << at[i];
  }
  const std::string energy[2] = {str(element(tree[0], "heroPanel/energy/value"), "text"),
                                 str(element(tree[1], "heroPanel/energy/value"), "text")};
  const double bar[2] = {num(element(tree[0], "heroPanel/energy/fill"), "fill"),
                         num(element(tree[1], "heroPanel/energy/fill"), "fill")};
  // Without this, a label missing from the first dump and present in the second would count as a
  // moving number.
  ASSERT_FALSE(energy[0].empty());
  EXPECT_NE(energy[0], energy[1]) << "the energy number moves in a fight";
  EXPECT_NE(bar[0], bar[1]) << "and so does its bar";
}

}  // namespace
