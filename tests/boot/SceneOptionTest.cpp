// --scene NAME starts only the scenes of the assets' scenes folder: a path, a
// name too long for the filesystem or an unknown name is a clear error, exit 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "TempDir.h"

namespace {

// Runs the built game as a child process and judges it by exit code and printed text. game() puts
// the shell command together, reads stdout and stderr as one stream until the game closes it, and
// returns both results in a GameRun.
struct GameRun {
  // Stays -1 if popen() fails; real exit codes run from 0 to 255.
  int code = -1;
  std::string output;
};

GameRun game(const std::string& args, const TempDir& dir) {
  GameRun r;
  std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + FC_GAME_BINARY + "' --headless --quiet --no-analytics --data-dir '" +
                    dir.path().string() + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(SceneOption, OnlyNamesOfTheScenesFolderStart) {
  TempDir dir;
  struct Case {
    std::string scene;
    const char* message;
  };
  // The last name is well formed and so passes the check of its characters and length, failing
  // only when the scene is looked up.
  const Case cases[] = {
      {"../../x", "'../../x' is not a scene name"},
      {"../scenes/base", "is not a scene name"},
      {"/etc/passwd", "is not a scene name"},
      {std::string(300, 'a'), "is not a scene name (letters, digits, '_' and '-', at most 64)"},
      {"nowhere", "no scene 'nowhere' in assets/scenes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene.substr(0, 40));
    GameRun r = game("--frames 3 --scene '" + c.scene + "'", dir);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("feral-cities: --scene: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes: base, city01"), std::string::npos) << "the error lists the scenes: " << r.output;
  }
  // A valid scene through the same command shows that the refusals above come from the names.
  GameRun ok = game("--frames 3 --scene base", dir);
  EXPECT_EQ(ok.code, 0) << ok.output;
  EXPECT_NE(ok.output.find("HEADLESS: scene=base"), std::string::npos) << ok.output;
}

}  // namespace
