# Build steps of the 2D art and the sounds (included by cmake/Assets.cmake).
#   assets/image/<path>.svg   -> ${FC_BUILT_ASSETS}/image/<path>.png   (rsvg-convert, at the
#                                SVG's own width/height, sized for the 1280x720 reference UI)
#   assets/sounds/<id>.txt    -> ${FC_BUILT_ASSETS}/sounds/<id>.wav    (tools/synth_sound.py + sox)
# One custom command per file, so only changed sources are rebuilt.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(FC_RSVG_CONVERT rsvg-convert)
find_program(FC_SOX sox)
if(NOT FC_RSVG_CONVERT OR NOT FC_SOX)
  message(FATAL_ERROR "Building the sprites and sounds needs rsvg-convert and sox "
                      "(Debian packages librsvg2-bin and sox): run scripts/setup")
endif()

set(_fc_art_outputs "")

file(GLOB_RECURSE _fc_svgs CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/assets/image"
     "${CMAKE_SOURCE_DIR}/assets/image/*.svg")
foreach(svg ${_fc_svgs})
  string(REGEX REPLACE "\\.svg$" ".png" png "${svg}")
  set(_out "${FC_BUILT_ASSETS}/image/${png}")
  get_filename_component(_dir "${_out}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${FC_RSVG_CONVERT}" --format=png --output "${_out}" "${CMAKE_SOURCE_DIR}/assets/image/${svg}"
    DEPENDS "${CMAKE_SOURCE_DIR}/assets/image/${svg}"
    COMMENT "Sprite image/${png}"
    VERBATIM)
  list(APPEND _fc_art_outputs "${_out}")
endforeach()

file(GLOB _fc_recipes CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/assets/sounds"
     "${CMAKE_SOURCE_DIR}/assets/sounds/*.txt")
file(MAKE_DIRECTORY "${FC_BUILT_ASSETS}/sounds")
foreach(recipe ${_fc_recipes})
  string(REGEX REPLACE "\\.txt$" ".wav" wav "${recipe}")
  set(_out "${FC_BUILT_ASSETS}/sounds/${wav}")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/synth_sound.py"
            "${CMAKE_SOURCE_DIR}/assets/sounds/${recipe}" "${_out}"
    DEPENDS "${CMAKE_SOURCE_DIR}/assets/sounds/${recipe}" "${CMAKE_SOURCE_DIR}/tools/synth_sound.py"
    COMMENT "Sound sounds/${wav}"
    VERBATIM)
  list(APPEND _fc_art_outputs "${_out}")
endforeach()

add_custom_target(fc_assets_art DEPENDS ${_fc_art_outputs})
add_dependencies(fc_assets fc_assets_art)
