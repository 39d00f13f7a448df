// The shipped tables against the campaign's goals (docs/balance.md), played by
// the bot from a fresh profile for one seed. A whole campaign is minutes under
// the sanitizers, so this plays the first two chapters (cities 1-5: the first
// chapter's lengths, two boss cities and their ordinary neighbours, the first
// stages of hero, gun and pet); scripts/campaign plays all 44 over five seeds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessRun.h"

namespace {

constexpr int kSeed = 1;
constexpr int kUntilCity = 5;
// Goals of the campaign report (tools/tables/campaign.py).
constexpr double kFirstChapterWin[2] = {60, 90};  // median winning visit of chapter 1 [s]
constexpr int kMaxUpgradeWait = 6;                // cities before a kind's next stage
constexpr double kMaxLostShare = 0.25;            // time in failed visits and replays
const int kBossCities[] = {2, 5};
const std::map<int, std::vector<int>> kOrdinaryOfBoss = {{2, {1}}, {5, {3, 4}}};

struct Visit {
  int city = 0;
  std::string kind;  // won, failed, replay
  double seconds = 0;
  int deaths = 0;
};

struct Passed {
  int city = 0;
  int stage[3] = {1, 1, 1};  // hero, gun, pet
};

struct CampaignRun {
  int exitCode = -1;
  std::string out;
  std::vector<Visit> visits;
  std::vector<Passed> passed;
};

CampaignRun play(const TempDir& dir) {
  const HeadlessRun run =
      runHeadless(dir, "--headless --quiet --no-analytics --autoplay --until-city " + std::to_string(kUntilCity) +
                           " --seed " + std::to_string(kSeed) + " --frames 200000");
  CampaignRun r;
  r.exitCode = run.exitCode;
  r.out = run.out;
  // The bot's lines, as scripts/campaign reads them.
  const std::regex visit(R"(AUTOPLAY: visit city (\d+) (won|failed|replay), ([\d.]+) s from [\d.]+ s game time, deaths (\d+))");
  const std::regex passed(R"(AUTOPLAY: city (\d+) passed at .* hero (\d+)/\d+ gun (\d+)/\d+ pet (\d+)/\d+)");
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, visit)) {
      r.visits.push_back({std::stoi(m[1]), m[2], std::stod(m[3]), std::stoi(m[4])});
    } else if (std::regex_search(line, m, passed)) {
      r.passed.push_back({std::stoi(m[1]), {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])}});
    }
  }
  return r;
}

int deathsIn(const CampaignRun& r, int city) {
  int n = 0;
  for (const Visit& v : r.visits)
    if (v.city == city) n += v.deaths;
  return n;
}

double winningVisit(const CampaignRun& r, int city) {
  for (const Visit& v : r.visits)
    if (v.city == city && v.kind == "won") return v.seconds;
  return 0;
}

}  // namespace

TEST(CampaignGoals, TheFirstTwoChaptersOfOneSeedKeepTheGoals) {
  TempDir dir;
  const CampaignRun r = play(dir);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(r.passed.size(), size_t(kUntilCity)) << r.out;

  // The first chapter's cities take the genre's minute or more to win.
  std::vector<double> first = {winningVisit(r, 1), winningVisit(r, 2)};
  std::sort(first.begin(), first.end());
  const double median = (first[0] + first[1]) / 2;
  EXPECT_GE(median, kFirstChapterWin[0]) << r.out;
  EXPECT_LE(median, kFirstChapterWin[1]) << r.out;

  // No ordinary city is a wall, and a boss city is its chapter's longest fight: it takes longer
  // to win than each ordinary city of its chapter and costs at least as many deaths.
  for (int boss : kBossCities) {
    for (int city : kOrdinaryOfBoss.at(boss)) {
      EXPECT_EQ(deathsIn(r, city), 0) << "ordinary city " << city << " is a wall\n" << r.out;
      EXPECT_GT(winningVisit(r, boss), winningVisit(r, city)) << "boss city " << boss << " against city " << city;
      EXPECT_GE(deathsIn(r, boss), deathsIn(r, city)) << "boss city " << boss << " against city " << city;
    }
  }

  // Each kind's second stage arrives within the first cities (no dead zone from the start).
  static const char* kKinds[] = {"hero", "gun", "pet"};
  for (int k = 0; k < 3; ++k) {
    int at = 0;
    for (const Passed& p : r.passed)
      if (!at && p.stage[k] >= 2) at = p.city;
    EXPECT_TRUE(at > 0 && at <= kMaxUpgradeWait) << kKinds[k] << " stage 2 after city " << at << "\n" << r.out;
  }

  // Failed visits and replays stay a small share of the time in cities.
  double total = 0, lost = 0;
  for (const Visit& v : r.visits) {
    total += v.seconds;
    if (v.kind != "won") lost += v.seconds;
  }
  ASSERT_GT(total, 0) << r.out;
  EXPECT_LT(lost / total, kMaxLostShare) << r.out;
}
