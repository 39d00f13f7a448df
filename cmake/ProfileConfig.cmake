# Reads the profile cipher settings from assets/config/profile.json, checks
# them, and generates a header with the key and vector as byte arrays.
# Configuration fails with a message naming the file and the fix.
set(_cfg "${CMAKE_SOURCE_DIR}/assets/config/profile.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_cfg}")
if(NOT EXISTS "${_cfg}")
  message(FATAL_ERROR "${_cfg}: missing; it must hold \"desKey\" (8 ASCII characters) and \"desIv\" (16 hex digits)")
endif()
file(READ "${_cfg}" _json)
string(JSON _key ERROR_VARIABLE _err GET "${_json}" desKey)
if(_err)
  message(FATAL_ERROR "${_cfg}: cannot read member \"desKey\" (${_err}); set it to exactly 8 ASCII characters")
endif()
string(JSON _iv ERROR_VARIABLE _err GET "${_json}" desIv)
if(_err)
  message(FATAL_ERROR "${_cfg}: cannot read member \"desIv\" (${_err}); set it to 16 hex digits (8 bytes)")
endif()

# string(LENGTH) counts bytes, so a non-ASCII character makes the length wrong
# too; the regex also rejects control characters.
string(LENGTH "${_key}" _len)
if(NOT _len EQUAL 8 OR NOT _key MATCHES "^[ -~]+$")
  message(FATAL_ERROR "${_cfg}: \"desKey\" is \"${_key}\" (${_len} bytes); it must be exactly 8 printable ASCII characters")
endif()
if(NOT _iv MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "${_cfg}: \"desIv\" is \"${_iv}\"; it must be 16 hex digits (8 bytes)")
endif()
string(LENGTH "${_iv}" _ivlen)
if(NOT _ivlen EQUAL 16)
  message(FATAL_ERROR "${_cfg}: \"desIv\" is \"${_iv}\" (${_ivlen} digits); it must be 16 hex digits (8 bytes)")
endif()

string(HEX "${_key}" _keyhex)
set(FC_PROFILE_DES_KEY_BYTES "")
set(FC_PROFILE_DES_IV_BYTES "")
foreach(i RANGE 0 14 2)
  string(SUBSTRING "${_keyhex}" ${i} 2 _b)
  list(APPEND FC_PROFILE_DES_KEY_BYTES "0x${_b}")
  string(SUBSTRING "${_iv}" ${i} 2 _b)
  list(APPEND FC_PROFILE_DES_IV_BYTES "0x${_b}")
endforeach()
list(JOIN FC_PROFILE_DES_KEY_BYTES ", " FC_PROFILE_DES_KEY_BYTES)
list(JOIN FC_PROFILE_DES_IV_BYTES ", " FC_PROFILE_DES_IV_BYTES)

set(FC_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(CONFIGURE OUTPUT "${FC_GENERATED_DIR}/profile/ProfileConfig.h" CONTENT
"#pragma once
// Generated from assets/config/profile.json by cmake/ProfileConfig.cmake. Do not edit.
namespace profile_config {
inline constexpr unsigned char kDesKey[8] = {@FC_PROFILE_DES_KEY_BYTES@};
inline constexpr unsigned char kDesIv[8] = {@FC_PROFILE_DES_IV_BYTES@};
}  // namespace profile_config
" @ONLY)
target_include_directories(fc_game PRIVATE "${FC_GENERATED_DIR}")
