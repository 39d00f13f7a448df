// Rich-text colour tags, line layout with the deterministic metrics, and labels in the draw list.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "core/DEF.h"

using namespace eng;

namespace {
// Takes channels as 0..255 values and scales them to the 0..1 floats of Color, so 128 becomes
// about 0.502. Leaving out the alpha gives exactly 1, an opaque colour.
Color rgb(int r, int g, int b, int a = 255) { return {float(r) / 255, float(g) / 255, float(b) / 255, float(a) / 255}; }
// Compares channel by channel within 1e-5. One step of an 8-bit channel is 1/255, about 0.0039, so
// float rounding passes while a colour that is off by a single step fails.
void expectColor(const Color& got, const Color& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}
}  // namespace

TEST(UIRichText, QualityAndFixedTagsParseToTheirColours) {
  struct Case { std::string text; Color color; };
  const Case cases[] = {
      {DEF::getQualityString("Pistol", 0), rgb(0xDB, 0xD1, 0xBB)},  // seven digits: opaque
      {DEF::getQualityString("Pistol", 1), rgb(73, 244, 86)},
      {DEF::getQualityString("Pistol", 2), rgb(0x4B, 0x96, 0xDF)},
      {DEF::getQualityString("Pistol", 3), rgb(201, 91, 225)},
      {DEF::getGoldText("Pistol"), rgb(242, 220, 164)},
      {DEF::getQualityString("Pistol", 5), rgb(242, 141, 50)},
      {DEF::getQualityString("Pistol", 9), rgb(255, 255, 255)},
      {DEF::getRedText("Pistol"), rgb(255, 0x58, 0x58)},
      {DEF::getYellowText("Pistol"), rgb(255, 0xE3, 0)},
      {"<color=#F00>Pistol</color>", rgb(255, 0, 0)},
      {"<color=#FF000080>Pistol</color>", rgb(255, 0, 0, 128)},
  };
  for (const Case& k : cases) {
    auto spans = parseRichText(k.text);
    // The assertion ends the test here if the count is wrong, because the checks below read
    // spans[0]. One span also shows that the tags themselves leave no empty pieces before or after
    // the word.
    ASSERT_EQ(spans.size(), 1u) << k.text;
    EXPECT_EQ(spans[0].text, "Pistol") << k.text;
    // Checked apart from the colour value, since the white row could otherwise match a span that
    // merely holds a default colour.
    EXPECT_TRUE(spans[0].hasColor) << k.text;
    expectColor(spans[0].color, k.color, k.text);
  }
}

TEST(UIRichText, NestingBrokenTagsAndPlainMode) {
  // The pieces are the span texts in reading order, and stripped is the text with its tags
  // removed. In each row the pieces joined together equal stripped, so the parser and
  // stripRichText must agree on what counts as a tag.
  struct Case { std::string text; std::vector<std::string> pieces; std::string stripped; };
  const Case cases[] = {
      {"Cost <color=#FF5858>50</color> coins", {"Cost ", "50", " coins"}, "Cost 50 coins"},
      {"<color=#49F456>a<color=#FF0000>b</color>c</color>d", {"a", "b", "c", "d"}, "abcd"},
      {"<b>bold</b> <size=30>big</size>", {"bold", " ", "big"}, "bold big"},
      {"1 < 2 and 3 > 2", {"1 < 2 and 3 > 2"}, "1 < 2 and 3 > 2"},
      {"<color=#GGGGGG>x</color>", {"<color=#GGGGGG>x</color>"}, "<color=#GGGGGG>x</color>"},  // bad colour: literal
      {"stray </color> tag", {"stray </color> tag"}, "stray </color> tag"},
      {"<color=#FFFFFF>left open", {"left open"}, "left open"},
      {"<color=#12345>x</color>", {"<color=#12345>x</color>"}, "<color=#12345>x</color>"},  // five digits
  };
  for (const Case& k : cases) {
    auto spans = parseRichText(k.text);
    std::vector<std::string> got;
    for (auto& s : spans) got.push_back(s.text);
    EXPECT_EQ(got, k.pieces) << k.text;
    EXPECT_EQ(stripRichText(k.text), k.stripped) << k.text;
  }
  // Closing the inner tag has to bring back the outer colour, not clear it: a is green, b red, c
  // green again, and d, after the last closing tag, has no colour of its own.
  auto nested = parseRichText("<color=#49F456>a<color=#FF0000>b</color>c</color>d");
  expectColor(nested[1].color, rgb(255, 0, 0), "inner");
  expectColor(nested[2].color, rgb(73, 244, 86), "outer again");
  EXPECT_FALSE(nested[3].hasColor);
  // Passing false turns tag handling off, so even a well-formed tag stays in the text as a single
  // span.
  auto plain = parseRichText("<color=#FF0000>x</color>", false);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, "<color=#FF0000>x</color>");
}

TEST(UIRichText, LinesWrapAtSpacesWideCharactersAndLongWords) {
  // This is a plain TEST without the UITest fixture, so it has to select the approximate metrics
  // itself. The widths in the table hold only for those.
  setGlyphMetrics(nullptr);
  TextStyle st;
  st.size = 10;  // "a" is 5.5 wide, a space 3
  struct Case { std::string text; float width; std::vector<std::string> lines; };
  const Case cases[] = {
      {"aaaa aaaa aaaa", 50, {"aaaa aaaa", "aaaa"}},            // 22 + 3 + 22 = 47 fits, the third word not
      {"aaaa\naaaa", 500, {"aaaa", "aaaa"}},
      {"aaaaaaaaaaaa", 30, {"aaaaa", "aaaaa", "aa"}},            // a word wider than the box breaks anywhere
      {"\xE5\x9F\x8E\xE5\xB8\x82\xE5\x9C\xB0\xE5\x9B\xBE", 25, {"\xE5\x9F\x8E\xE5\xB8\x82", "\xE5\x9C\xB0\xE5\x9B\xBE"}},  // 10 each
      {"aa <color=#FF0000>aa aa</color> aa", 30, {"aa aa", "aa aa"}},
  };
  for (const Case& k : cases) {
    TextLayout lay = layoutText(k.text, st, k.width);
    std::vector<std::string> got;
    for (auto& line : lay.lines) {
      // A line is split into runs where the colour changes, so the runs are joined before
      // comparing. In the last row a line of two words is 11 + 3 + 11 = 25 wide, and a third word
      // would make 39, over the limit of 30.
      std::string s;
      for (auto& r : line.runs) s += r.text;
      got.push_back(s);
      EXPECT_LE(line.width, k.width + 1e-3f) << k.text;
    }
    // The space at which a line wraps belongs to neither line, so the expected strings have no
    // trailing or leading space.
    EXPECT_EQ(got, k.lines) << k.text;
    EXPECT_NEAR(lay.height, float(k.lines.size()) * 12, 1e-3f) << k.text;  // 1.2 em a line
  }
  // Alignment moves runs within the box; the colour run keeps its own colour.
  st.alignment = TextAnchor::UpperRight;
  TextLayout lay = layoutText("aa <color=#FF0000>aa</color>", st, 100);
  ASSERT_EQ(lay.lines.size(), 1u);
  ASSERT_EQ(lay.lines[0].runs.size(), 2u);
  // The whole line is 25 wide in a box of 100, so right alignment starts its first run at 75.
  EXPECT_NEAR(lay.lines[0].runs[0].x, 100 - (11 + 3 + 11), 1e-3f);
  expectColor(lay.lines[0].runs[1].color, rgb(255, 0, 0), "run colour");
}

TEST_F(UITest, LabelsEmitRunsScaledToTheScreen) {
  Screen::width = 1920;
  Screen::height = 1080;  // 1.5 pixels per canvas unit
  Node* c = canvas();
  Node* n = box(c, "Title", {}, {400, 100});
  auto* l = n->addComponent<Label>();
  // The tag splits the text into two runs: the first takes the label's colour and the second takes
  // the gold of the tag.
  l->text = "Gold " + DEF::getGoldText("120");
  l->fontSize = 20;
  l->alignment = TextAnchor::MiddleCenter;
  l->color = {1, 1, 1, 0.5f};
  UIDrawList dl;
  UISystem::buildDrawList(dl);
  // Each run becomes a draw item of its own, in reading order, and the indices below depend on
  // that.
  ASSERT_EQ(dl.items.size(), 2u);
  EXPECT_EQ(dl.items[0].text, "Gold ");
  EXPECT_EQ(dl.items[1].text, "120");
  EXPECT_FLOAT_EQ(dl.items[0].fontPx, 30);
  expectColor(dl.items[1].color, Color(242.0f / 255, 220.0f / 255, 164.0f / 255, 0.5f), "tag colour takes the label's alpha");
  // Centred: the line box is 24 units high in the middle of the 100-unit rect.
  float lineTop = dl.items[0].corners[3].y, lineBottom = dl.items[0].corners[0].y;
  // The font size of 20 gives a line of 1.2 * 20 = 24 units, which is 36 pixels at this scale.
  EXPECT_NEAR(lineTop - lineBottom, 24 * 1.5f, 1e-3f);
  EXPECT_NEAR((lineTop + lineBottom) / 2, 540, 1e-3f);
  // The line spans two items, so its left edge comes from the first and its right edge from the
  // second. Only their midpoint has to fall on the screen centre at 960.
  float left = dl.items[0].corners[0].x, right = dl.items[1].corners[1].x;
  EXPECT_NEAR((left + right) / 2, 960, 1e-3f);
  EXPECT_FALSE(UISystem::isPointerOverUI({960, 540}));  // labels are not targets by default
  EXPECT_GT(l->preferredWidth(), 60);
}
