add_library(fc_flags INTERFACE)
target_compile_options(fc_flags INTERFACE -Wall -Wextra)
# No fused multiply-adds behind the code's back: a seeded game plays out the
# same on every build (desktop, browser) only if each operation rounds alike.
target_compile_options(fc_flags INTERFACE -ffp-contract=off)
if(EMSCRIPTEN)
  # The game catches exceptions (off by default in emscripten): WebAssembly's
  # own exception handling (node 20, chromium). -fexceptions would route every
  # call that may throw through a JavaScript trampoline: a fifth of the headless
  # campaign's time. The C++ library lacks floating-point to_chars/from_chars,
  # which one forced header adds.
  target_compile_options(fc_flags INTERFACE -fwasm-exceptions
    "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/Charconv.h")
  target_link_options(fc_flags INTERFACE -fwasm-exceptions)
endif()
if(FC_WERROR)
  target_compile_options(fc_flags INTERFACE -Werror)
endif()
if(FC_SANITIZE)
  target_compile_options(fc_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(fc_flags INTERFACE -fsanitize=address,undefined)
  # GCC's maybe-uninitialized analysis misfires on library templates (std::function inside
  # std::regex) once sanitizer instrumentation is in; real uses of uninitialized memory are
  # what the sanitizers themselves catch at run time.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(fc_flags INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()
