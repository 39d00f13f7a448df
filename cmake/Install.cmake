# `cmake --install build/dev --prefix DIR` lays the game out as
#   DIR/bin/feral-cities
#   DIR/share/feral-cities/assets   scenes, templates, tables, texts (no build sources)
#   DIR/share/feral-cities/built    PNG sprites, WAV sounds and navigation meshes made at build time
#   DIR/share/applications/feral-cities.desktop, DIR/share/icons/hicolor/.../feral-cities.{png,svg}
#   DIR/share/metainfo/<FC_APP_ID>.metainfo.xml   the AppStream entry software centres read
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

# The AppStream entry. Its id is reverse-DNS, as software centres expect; a
# packager who publishes the game under another name sets FC_APP_ID. With
# FC_PUBLIC_URL (where the repository's files are served) the entry also
# names the home page and the screenshots in docs/screenshots/.
set(FC_APP_ID "io.github.feralcities.FeralCities" CACHE STRING "AppStream id of the game (reverse-DNS)")
set(FC_PUBLIC_URL "" CACHE STRING "public URL of the repository's files, for the AppStream home page and screenshots")
set(FC_METAINFO_LINKS "")
if(FC_PUBLIC_URL)
  string(REGEX REPLACE "/+$" "" _url "${FC_PUBLIC_URL}")
  string(APPEND FC_METAINFO_LINKS
    "  <url type=\"homepage\">${_url}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>A fight in the first city</caption>\n"
    "      <image>${_url}/docs/screenshots/fight-en-1280x720.png</image>\n"
    "    </screenshot>\n"
    "    <screenshot>\n"
    "      <caption>The hall between fights</caption>\n"
    "      <image>${_url}/docs/screenshot.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(cmake/feral-cities.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/feral-cities.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/feral-cities.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME ${FC_APP_ID}.metainfo.xml)
