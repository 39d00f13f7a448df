/*
 * Checks DES-CBC encryption with its padding, Base64 in both directions, and UTF-8 validation. The
 * DES tests share one fixed key and IV, encrypt into a string and feed that string, whole or
 * altered, back to the decrypting call. The failure cases start with a marker in the output
 * string, so they also prove that a refused input leaves the caller's data alone. The Base64 and
 * UTF-8 tests are tables of inputs with the expected verdict.
 */
#include <gtest/gtest.h>

#include "platform/Cipher.h"

using namespace eng;

namespace {
// Copies exactly eight characters and drops the literal's terminator, so the argument must be at
// least eight characters long.
DesBlock block(const char* s) {
  DesBlock b{};
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(s[i]);
  return b;
}
const DesBlock kKey = block("12345678");
const DesBlock kIv = block("12345678");
}  // namespace

TEST(Cipher_DesCbc, KnownVectorWithWholePaddingBlock) {
  std::string c;
  ASSERT_EQ(desCbcEncrypt("ABCDEFGH", kKey, kIv, c), CipherStatus::Ok);
  EXPECT_EQ(c.size(), 16u);  // a whole block of padding after 8 bytes
  // Sixteen bytes are five groups of three and one byte over, so the text has 24 characters and
  // ends in two '=' signs.
  EXPECT_EQ(base64Encode(c), "9+mTEVj8JYaJbNgbB1myrQ==");
  std::string p;
  ASSERT_EQ(desCbcDecrypt(c, kKey, kIv, p), CipherStatus::Ok);
  EXPECT_EQ(p, "ABCDEFGH");
}

TEST(Cipher_DesCbc, RoundTripOfEveryLengthAroundBlocks) {
  for (size_t n = 0; n <= 25; ++n) {
    std::string plain(n, '\0');
    // The bytes pass 0x7F from i = 4 on (4 * 37 + 1 = 149), so values that are negative in a
    // signed char are covered too.
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 37 + 1);
    std::string c, p;
    ASSERT_EQ(desCbcEncrypt(plain, kKey, kIv, c), CipherStatus::Ok);
    // Padding always adds 1 to 8 bytes: n = 0 gives 8, n = 7 gives 8, n = 8 gives 16.
    EXPECT_EQ(c.size(), (n / 8 + 1) * 8) << n;
    ASSERT_EQ(desCbcDecrypt(c, kKey, kIv, p), CipherStatus::Ok) << n;
    EXPECT_EQ(p, plain) << n;
  }
}

TEST(Cipher_DesCbc, DecipherRejectsDamagedInput) {
  std::string good;
  ASSERT_EQ(desCbcEncrypt("hello, profile", kKey, kIv, good), CipherStatus::Ok);
  struct Case {
    const char* name;
    std::string cipher;
    DesBlock key;
    CipherStatus want;
  };
  std::string lastFlipped = good;
  lastFlipped[lastFlipped.size() - 1] ^= 0x5A;  // scrambles the final block's padding
  // The 14 characters of the message encrypt to 16 bytes. Cutting them to 12 breaks the
  // whole-block rule, which is reported as BadLength, while the two full-length cases get as far
  // as the padding check.
  const Case cases[] = {
      {"empty", "", kKey, CipherStatus::BadLength},
      {"partial block", good.substr(0, 12), kKey, CipherStatus::BadLength},
      {"last block damaged", lastFlipped, kKey, CipherStatus::BadPadding},
      {"wrong key", good, block("87654321"), CipherStatus::BadPadding},
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(desCbcDecrypt(c.cipher, c.key, kIv, out), c.want) << c.name;
    EXPECT_EQ(out, "untouched") << c.name;
  }
}

TEST(Cipher_DesCbc, PaddingIsCheckedByteByByte) {
  // Encipher raw blocks without our padding to forge tails: only "n × n" passes.
  auto forge = [](std::string tail) {
    // A three-byte tail gets 8 - 3 = 5 filler bytes, which is why the valid case below decrypts to
    // "xxxxx".
    std::string plain = std::string(8 - tail.size() % 8, 'x') + tail;  // one or two blocks
    // desCbcEncrypt pads; cut its padding block off to leave `plain` as the last block.
    std::string c;
    desCbcEncrypt(plain, kKey, kIv, c);
    // The cut works because a CBC block depends on the blocks before it and not on those after,
    // and because a plain text of whole blocks has its padding in a block of its own.
    return c.substr(0, plain.size());
  };
  std::string out;
  EXPECT_EQ(desCbcDecrypt(forge("\x03\x03\x03"), kKey, kIv, out), CipherStatus::Ok);
  EXPECT_EQ(out, "xxxxx");
  // The last byte asks for three padding bytes of value 3, but the first of those three is 1.
  EXPECT_EQ(desCbcDecrypt(forge("\x01\x03\x03"), kKey, kIv, out), CipherStatus::BadPadding);
  // The explicit length keeps the zero byte, which a plain literal would lose as its terminator. A
  // padding count of 0 is refused, as is 9 below, which is more than a block holds.
  EXPECT_EQ(desCbcDecrypt(forge(std::string("\x00", 1)), kKey, kIv, out), CipherStatus::BadPadding);
  EXPECT_EQ(desCbcDecrypt(forge("\x09"), kKey, kIv, out), CipherStatus::BadPadding);
}

TEST(Cipher_DesCbc, WeakKeyIsRefused) {
  // One of the well-known DES weak keys, for which encrypting twice gives the plain text back.
  DesBlock weak{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  std::string c;
  EXPECT_EQ(desCbcEncrypt("x", weak, kIv, c), CipherStatus::WeakKey);
}

TEST(Cipher_Base64, EncodesStandardAlphabetWithPadding) {
  EXPECT_EQ(base64Encode(""), "");
  EXPECT_EQ(base64Encode("f"), "Zg==");
  EXPECT_EQ(base64Encode("fo"), "Zm8=");
  EXPECT_EQ(base64Encode("foo"), "Zm9v");
  EXPECT_EQ(base64Encode("\xfb\xff"), "+/8=");
  // A hundred bytes become 34 groups, or 136 characters, longer than the 76 at which MIME encoders
  // break lines.
  EXPECT_EQ(base64Encode(std::string(100, 'a')).find('\n'), std::string::npos);
}

TEST(Cipher_Base64, DecodeAcceptsOnlyCanonicalText) {
  struct Case {
    const char* text;
    bool ok;
    const char* bytes;
  };
  const Case cases[] = {
      {"", true, ""},         {"Zg==", true, "f"},    {"Zm8=", true, "fo"},
      {"Zm9v", true, "foo"},  {"+/8=", true, "\xfb\xff"},
      {"Zm9", false, ""},     {"Zm9v\n", false, ""},  {"Zm 9v", false, ""},
      {"Zg=a", false, ""},    {"Z===", false, ""},    {"Zm9=", false, ""},  // non-zero spare bits
      {"Zh==", false, ""},    {"-_8=", false, ""},    {"Zg", false, ""},
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(base64Decode(c.text, out), c.ok) << c.text;
    // A refused text must leave the marker in place, so the expected value depends on the verdict.
    EXPECT_EQ(out, c.ok ? c.bytes : "untouched") << c.text;
  }
}

TEST(Cipher_Utf8, Validation) {
  struct Case {
    std::string bytes;
    bool ok;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii {\"a\":1}", true},
      {"\xc3\xa9t\xc3\xa9", true},          // été
      {"\xe4\xb8\xad\xe6\x96\x87", true},  // 中文
      {"\xf0\x9f\x98\x80", true},          // U+1F600
      {"\xc3", false},                     // truncated
      {"\x80", false},                     // lone continuation
      {"\xc0\xaf", false},                 // overlong '/'
      {"\xed\xa0\x80", false},             // surrogate
      {"\xf4\x90\x80\x80", false},         // above U+10FFFF
      {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.ok) << testing::PrintToString(c.bytes);
}
