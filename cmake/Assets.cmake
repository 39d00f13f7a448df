# Built assets: sprites rasterized from SVG and sounds synthesized from recipes.
# They land in the build tree; the sources stay in assets/.
set(FC_BUILT_ASSETS "${CMAKE_BINARY_DIR}/assets")
file(MAKE_DIRECTORY "${FC_BUILT_ASSETS}")
add_custom_target(fc_assets)
include(cmake/AssetRules.cmake OPTIONAL)
