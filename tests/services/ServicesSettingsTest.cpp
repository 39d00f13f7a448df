// Games-services sign-in read from its settings file: signed out unless the
// file says otherwise, and a broken file stops boot with its place and fix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "TempDir.h"
#include "platform/Resources.h"
#include "platform/Services.h"

namespace {

class ServicesSettings : public ::testing::Test {
 protected:
  void TearDown() override { eng::Services::signedIn = false; }
  std::filesystem::path write(const std::string& text) {
    auto p = dir.path() / "services.json";
    std::ofstream(p) << text;
    return p;
  }
  TempDir dir;
};

TEST_F(ServicesSettings, SignInFollowsTheFile) {
  struct Case {
    const char* what;
    std::optional<std::string> text;  // none: no file at all
    bool signedIn;
    const char* error;  // part of the DataError message, or null
  } cases[] = {
      {"no file", std::nullopt, false, nullptr},
      {"no member", "{}", false, nullptr},
      {"signed in", R"({"signedIn": true})", true, nullptr},
      {"signed out", R"({"signedIn": false})", false, nullptr},
      {"wrong type", R"({"signedIn": "yes"})", false, "true or false"},
      {"broken JSON", "{\n  \"signedIn\": tru\n}", false, "services.json:"},
      {"not an object", "[true]", false, "expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Services::signedIn = true;  // a previous run's answer must not survive
    std::filesystem::path p = c.text ? write(*c.text) : dir.path() / "missing.json";
    if (c.error) {
      try {
        eng::Services::loadSettings(p);
        ADD_FAILURE() << "no error";
      } catch (const eng::DataError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    } else {
      EXPECT_NO_THROW(eng::Services::loadSettings(p));
    }
    EXPECT_EQ(eng::Services::signedIn, c.signedIn);
    std::filesystem::remove(dir.path() / "services.json");
  }
}

TEST_F(ServicesSettings, ShippedSettingsKeepThePlayerSignedOut) {
  eng::Services::loadSettings(std::filesystem::path(FC_SOURCE_DIR) / "assets" / "config" / "services.json");
  EXPECT_FALSE(eng::Services::signedIn);
}

}  // namespace
