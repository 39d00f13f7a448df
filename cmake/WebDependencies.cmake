# The browser build's libraries: static WebAssembly archives that scripts/setup-web
# compiles from the Debian sources of the versions the native build uses. They
# are linked by full path, never through emscripten's ports (those download at
# build time, and -lSDL2_mixer alone would pull one in).
set(FC_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "prefix of the WebAssembly libraries")
set(_p "${FC_WEB_PREFIX}")
set(_libs SDL2_mixer SDL2_ttf freetype SDL2 BulletDynamics BulletCollision LinearMath
          DetourTileCache DetourCrowd Detour Recast nettle sqlite3 fmt stb)
set(_paths "")
foreach(lib ${_libs})
  if(NOT EXISTS "${_p}/lib/lib${lib}.a")
    message(FATAL_ERROR "${_p}/lib/lib${lib}.a is missing: run scripts/setup-web first")
  endif()
  list(APPEND _paths "${_p}/lib/lib${lib}.a")
endforeach()

add_library(fc_thirdparty INTERFACE)
target_include_directories(fc_thirdparty SYSTEM INTERFACE
  "${_p}/include" "${_p}/include/SDL2" "${_p}/include/bullet" "${_p}/include/recastnavigation"
  "${_p}/include/stb")
target_link_libraries(fc_thirdparty INTERFACE ${_paths})

# The whole-archive wrapper the native link uses, for emscripten's wasm-ld.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE
    "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# emcc reads a private config (a writable copy of its library cache) and its
# node needs Debian's modules; every compile and link gets both, so a plain
# `cmake --build build/web` works without the preset's environment.
set(FC_EM_CONFIG "${FC_WEB_PREFIX}/../emscripten.config" CACHE FILEPATH "emscripten config of the web build")
set(_env ${CMAKE_COMMAND} -E env "EM_CONFIG=${FC_EM_CONFIG}" "NODE_PATH=/usr/share/nodejs")
# Compiles go through ccache as natively (it knows emcc); links do not.
set(CMAKE_C_COMPILER_LAUNCHER ${_env} ${CCACHE_PROGRAM})
set(CMAKE_CXX_COMPILER_LAUNCHER ${_env} ${CCACHE_PROGRAM})
set(CMAKE_C_LINKER_LAUNCHER ${_env})
set(CMAKE_CXX_LINKER_LAUNCHER ${_env})
