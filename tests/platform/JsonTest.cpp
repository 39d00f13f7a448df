/*
 * Covers building, writing, reading and parsing JSON values. Objects are built with chained calls
 * and compared as dumped text, which works because members keep their insertion order. The typed
 * reads return a status and fill an output variable, and the parser reports where it stopped. Both
 * are held to the same rule: a failure leaves the caller's variable as it was.
 */
#include <gtest/gtest.h>

#include "platform/Json.h"

using namespace eng;

TEST(Json_Build, MembersComeOutInInsertionOrder) {
  Json o = Json::object();
  o.set("zeta", 1).set("alpha", true).set("mid", "x").set("list", Json(std::vector<int>{3, 1, 2}));
  o.set("alpha", false);  // replacing keeps the place
  Json nested = Json::object();
  nested.set("b", 2).set("a", 1);
  o.set("n", nested);
  EXPECT_EQ(o.dump(), R"({"zeta":1,"alpha":false,"mid":"x","list":[3,1,2],"n":{"b":2,"a":1}})");
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"zeta", "alpha", "mid", "list", "n"}));
}

TEST(Json_Build, NumbersRoundTripExactly) {
  Json o = Json::object();
  // 0.1 has no exact binary form, so the exact comparison below holds only if enough digits are
  // written to get the same double back.
  o.set("d", 0.1).set("big", 199999999).set("neg", -1.5).set("whole", 100.0);
  Json back;
  ASSERT_TRUE(Json::parse(o.dump(), back).ok);
  double d = 0;
  ASSERT_EQ(back.read("d", d), JsonRead::Ok);
  EXPECT_EQ(d, 0.1);
  int big = 0;
  ASSERT_EQ(back.read("big", big), JsonRead::Ok);
  EXPECT_EQ(big, 199999999);
  EXPECT_EQ(back.read("whole", d), JsonRead::Ok);
  EXPECT_EQ(d, 100.0);
}

TEST(Json_Build, ArraysAndPushOnNull) {
  // A default value is null and turns into an array at the first push. A number, by contrast,
  // refuses set with an exception, as the end of the test shows.
  Json a;
  a.push(1).push("two").push(Json::object());
  EXPECT_TRUE(a.isArray());
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(a.dump(), R"([1,"two",{}])");
  EXPECT_FALSE(a.at(3).has_value());
  Json n = 5;
  EXPECT_THROW(n.set("k", 1), std::logic_error);  // programming error, not data
}

TEST(Json_Read, TypedReadsReportMissingAndWrongTypes) {
  Json j;
  ASSERT_TRUE(Json::parse(R"({"i":3,"f":3.0,"h":3.5,"s":"x","b":true,"l":[1,2],"bad":[1,"x"],
                              "huge":4294967296,"neg":-2147483648})", j).ok);
  struct Case {
    const char* key;
    JsonRead want;
    int value;
  };
  // An integer read goes by the value and not the spelling: 3.0 is accepted and 3.5 is not.
  // 4294967296 is 2 to the power 32 and does not fit an int. The lowest int is written as a
  // subtraction because 2147483648 itself is not an int literal.
  const Case ints[] = {
      {"i", JsonRead::Ok, 3},           {"f", JsonRead::Ok, 3},           {"h", JsonRead::WrongType, 0},
      {"s", JsonRead::WrongType, 0},    {"b", JsonRead::WrongType, 0},    {"l", JsonRead::WrongType, 0},
      {"huge", JsonRead::WrongType, 0}, {"neg", JsonRead::Ok, -2147483647 - 1}, {"none", JsonRead::Missing, 0},
  };
  for (const auto& c : ints) {
    int v = 0;
    EXPECT_EQ(j.read(c.key, v), c.want) << c.key;
    if (c.want == JsonRead::Ok) EXPECT_EQ(v, c.value) << c.key;
    else EXPECT_EQ(v, 0) << c.key << " must stay untouched";
  }
  bool b = false;
  EXPECT_EQ(j.read("b", b), JsonRead::Ok);
  EXPECT_TRUE(b);
  EXPECT_EQ(j.read("i", b), JsonRead::WrongType);
  std::string s;
  EXPECT_EQ(j.read("s", s), JsonRead::Ok);
  EXPECT_EQ(s, "x");
  // The list starts with a 9, so that a read which fails at its second element can be seen to
  // store none of the first.
  std::vector<int> l{9};
  EXPECT_EQ(j.read("bad", l), JsonRead::WrongType);
  EXPECT_EQ(l, std::vector<int>{9});
  EXPECT_EQ(j.read("l", l), JsonRead::Ok);
  EXPECT_EQ(l, (std::vector<int>{1, 2}));
  double d = 0;
  EXPECT_EQ(j.read("s", d), JsonRead::WrongType);
  // A value that is no object has no members, so the answer is Missing and not WrongType.
  Json notObject = 1;
  EXPECT_EQ(notObject.read("i", d), JsonRead::Missing);
}

TEST(Json_Parse, ErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    int line, column;
  };
  // Lines and columns count from 1. In the first text the comma is character 7, and the error is
  // placed on the brace after it, at 8. For input that just ends, the position is one past the
  // last character, so "[1, 2" gives 6.
  const Case cases[] = {
      {"{\"a\":1,}", 1, 8},
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", 3, 7},
      {"", 1, 1},
      {"[1, 2", 1, 6},
  };
  for (const auto& c : cases) {
    Json out = 7;
    auto r = Json::parse(c.text, out);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text << " : " << r.error;
    EXPECT_EQ(r.column, c.column) << c.text << " : " << r.error;
    // rfind with start 0 can match only at the very beginning, so this tests that the message
    // starts with the position.
    EXPECT_EQ(r.error.rfind("line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ", 0), 0u)
        << r.error;
    EXPECT_EQ(out, Json(7)) << "untouched on failure";
  }
}
