#pragma once
// DES in CBC mode with PKCS #7 padding, Base64 (standard alphabet, "=" padding,
// no line breaks) and a UTF-8 check. Byte strings travel as std::string.
// DES is what the stored profile format fixes; it is not a security measure.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

using DesBlock = std::array<uint8_t, 8>;  ///< one DES key or vector (8 bytes)

enum class CipherStatus {
  Ok,
  BadBase64,   ///< not Base64 of the standard alphabet with correct "=" padding
  BadLength,   ///< cipher text empty or not a whole number of 8-byte blocks
  BadPadding,  ///< deciphered bytes end in no valid PKCS #7 padding (wrong key, or damaged)
  WeakKey,     ///< nettle refuses the key as weak; nothing was ciphered
};
const char* toString(CipherStatus s);

/// Base64 of `bytes`, standard alphabet, "=" padding, no line breaks.
std::string base64Encode(std::string_view bytes);
/// Strict decode: only the standard alphabet, length a multiple of 4, padding only
/// at the end, no whitespace. Returns false (out untouched) on any fault.
bool base64Decode(std::string_view text, std::string& out);

/// DES-CBC of `plain` after PKCS #7 padding (1 to 8 bytes; a whole block when
/// the length is already a multiple of 8). Output length = padded length.
CipherStatus desCbcEncrypt(std::string_view plain, const DesBlock& key, const DesBlock& iv,
                           std::string& out);
/// Reverse of desCbcEncrypt. Checks every padding byte: the last byte n must be
/// 1..8 and the last n bytes must all equal n, else BadPadding.
CipherStatus desCbcDecrypt(std::string_view cipher, const DesBlock& key, const DesBlock& iv,
                           std::string& out);

/// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

}  // namespace eng
