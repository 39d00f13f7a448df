/*
 * Wraps nettle's DES-CBC and Base64 routines for byte strings and adds a stand-alone UTF-8 check.
 * The functions share no state, so they can be called in any order. Both ciphers and the Base64
 * decoder build their result in a local buffer and move it into `out` after the last check, so a
 * failed call leaves the caller's string as it was.
 */
#include "platform/Cipher.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <vector>

namespace eng {

const char* toString(CipherStatus s) {
  switch (s) {
    case CipherStatus::Ok: return "ok";
    case CipherStatus::BadBase64: return "not valid Base64";
    case CipherStatus::BadLength: return "cipher text is not a whole number of 8-byte blocks";
    case CipherStatus::BadPadding: return "bad PKCS #7 padding (wrong key or damaged value)";
    case CipherStatus::WeakKey: return "weak DES key";
  }
  // Reached by a value outside the enum. With no default case in the switch, compilers can warn
  // when a new status lacks its text.
  return "?";
}

// Every started group of 3 bytes takes 4 characters, so 4 bytes give 8. The raw encoder writes no
// terminator, which is why the buffer has exactly that size.
std::string base64Encode(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(reinterpret_cast<char*>(out.data()), bytes.size(),
                    reinterpret_cast<const uint8_t*>(bytes.data()));
  return out;
}

namespace {
int b64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

bool base64Decode(std::string_view text, std::string& out) {
  // nettle's decoder skips whitespace and accepts loose padding, so the
  // shape is checked here first; only canonical text is accepted.
  if (text.size() % 4 != 0) return false;
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  for (size_t i = 0; i < text.size() - pad; ++i)
    if (b64Value(text[i]) < 0) return false;
  if (pad > 0) {
    // The bits below the last real character must be zero in canonical Base64.
    int last = b64Value(text[text.size() - pad - 1]);
    // With two "=", the last character carries 2 data bits and 4 spare ones. "QQ==" passes (Q is
    // 16, low bits 0), while "QR==" fails (R is 17, low bit set).
    if ((pad == 1 && (last & 0x3)) || (pad == 2 && (last & 0xF))) return false;
  }
  std::string buf(BASE64_DECODE_LENGTH(text.size()), '\0');
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  size_t len = buf.size();
  if (!base64_decode_update(&ctx, &len, reinterpret_cast<uint8_t*>(buf.data()), text.size(),
                            text.data()))
    return false;
  if (!base64_decode_final(&ctx)) return false;
  // The buffer was sized for the upper bound; "QQ==" reserves 3 bytes and keeps 1.
  buf.resize(len);
  out = std::move(buf);
  return true;
}

CipherStatus desCbcEncrypt(std::string_view plain, const DesBlock& key, const DesBlock& iv,
                           std::string& out) {
  des_ctx ctx;
  if (!des_set_key(&ctx, key.data())) return CipherStatus::WeakKey;
  // 5 bytes get three bytes of value 3, and 8 bytes get eight of value 8. Adding at least one byte
  // lets decryption tell padding from data.
  const size_t padLen = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;  // 1..8
  std::string buf(plain);
  buf.append(padLen, static_cast<char>(padLen));
  // nettle overwrites the vector while chaining blocks, so it works on a copy and the caller's
  // `iv` stays const.
  uint8_t ivBuf[DES_BLOCK_SIZE];
  std::copy(iv.begin(), iv.end(), ivBuf);
  std::string result(buf.size(), '\0');
  cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, ivBuf,
              buf.size(), reinterpret_cast<uint8_t*>(result.data()),
              reinterpret_cast<const uint8_t*>(buf.data()));
  out = std::move(result);
  return CipherStatus::Ok;
}

CipherStatus desCbcDecrypt(std::string_view cipher, const DesBlock& key, const DesBlock& iv,
                           std::string& out) {
  if (cipher.empty() || cipher.size() % DES_BLOCK_SIZE != 0) return CipherStatus::BadLength;
  des_ctx ctx;
  if (!des_set_key(&ctx, key.data())) return CipherStatus::WeakKey;
  uint8_t ivBuf[DES_BLOCK_SIZE];
  std::copy(iv.begin(), iv.end(), ivBuf);
  std::string plain(cipher.size(), '\0');
  cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, ivBuf,
              cipher.size(), reinterpret_cast<uint8_t*>(plain.data()),
              reinterpret_cast<const uint8_t*>(cipher.data()));
  const auto n = static_cast<uint8_t>(plain.back());
  if (n < 1 || n > DES_BLOCK_SIZE) return CipherStatus::BadPadding;
  // n is at most 8 and the text holds at least one block, so the start index cannot wrap below
  // zero.
  for (size_t i = plain.size() - n; i < plain.size(); ++i)
    if (static_cast<uint8_t>(plain[i]) != n) return CipherStatus::BadPadding;
  plain.resize(plain.size() - n);
  out = std::move(plain);
  return CipherStatus::Ok;
}

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c < 0x80) { ++i; continue; }
    int len;
    uint32_t cp;
    // The lead byte gives the length and the top bits of the code point. E2 82 AC starts with 2,
    // grows to 0x82 and ends as 0x20AC.
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<uint8_t>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses code points written longer than needed: C0 80 would decode to 0 in two bytes.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace eng
