# `cmake --install build/dev --prefix DIR` lays the game out as
#   DIR/bin/feral-cities
#   DIR/share/feral-cities/assets   scenes, templates, tables, texts (no build sources)
#   DIR/share/feral-cities/built    PNG sprites, WAV sounds and navigation meshes made at build time
#   DIR/share/applications/feral-cities.desktop, DIR/share/icons/hicolor/.../feral-cities.{png,svg}
# The binary finds share/feral-cities next to its own bin/ folder (Resources::useDefaultRoots).
include(GNUInstallDirs)
install(TARGETS feral-cities RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/feral-cities/assets
  PATTERN "image" EXCLUDE
  PATTERN "sounds" EXCLUDE)
install(DIRECTORY ${FC_BUILT_ASSETS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/feral-cities/built OPTIONAL)
install(FILES assets/image/app_icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME feral-cities.svg)
install(FILES ${FC_BUILT_ASSETS}/image/app_icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  RENAME feral-cities.png OPTIONAL)
# The entry names the binary by its full installed path, worked out at install
# time so that `--prefix` and DESTDIR are honoured.
install(CODE "
  set(FC_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/feral-cities\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/feral-cities.desktop.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/feral-cities.desktop\" @ONLY)
  file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/feral-cities.desktop\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
