# Installing the game for players (cmake --install BUILD [--prefix P]):
#   bin/tervalor            the game
#   bin/tervalor-launch     starts it in ${XDG_DATA_HOME:-~/.local/share}/tervalor,
#                           seeded from share/tervalor on the first run
#   bin/tervalor-headless   the game on a script, for bug reports and tests
#   libexec/tervalor/tervalor-message
#                           the window in which the launcher shows a failure
#   share/tervalor/         the delivered data files
#   share/applications/, share/metainfo/, share/icons/hicolor/
#   share/man/man1, man6 and share/man/fr/man1, man6: the manual pages
# (tools/prn installs bin/tervalor-prn itself.)  A distribution puts the game
# and its launcher with its other games: -DTERVALOR_INSTALL_GAMESDIR=games
# (the launcher finds share/tervalor beside that folder too).
include(GNUInstallDirs)
set(TERVALOR_INSTALL_GAMESDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
    "Where the game and its launcher are installed, under the prefix")

set(TERVALOR_APP_ID org.tervalor.Tervalor)

# The files delivered with the game (data/ also holds the source of the help).
set(tervalor_data_files)
foreach(f CONFIGUR.MAT LISTFICH.FIC SCORES.FIC AIDE.TXT)
  if(EXISTS ${PROJECT_SOURCE_DIR}/data/${f})
    list(APPEND tervalor_data_files ${PROJECT_SOURCE_DIR}/data/${f})
  endif()
endforeach()
install(FILES ${tervalor_data_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tervalor)

install(TARGETS tervalor-headless RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, English and French, with the project's version written
# in: man/<language>/<name>.<section>.
function(tervalor_install_man name section)
  foreach(lang en fr)
    set(src ${PROJECT_SOURCE_DIR}/man/${lang}/${name}.${section})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/man/${lang}/${name}.${section})
    configure_file(${src} ${out} @ONLY)
    if(lang STREQUAL "en")
      install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    else()
      install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/${lang}/man${section})
    endif()
  endforeach()
endfunction()
tervalor_install_man(tervalor-headless 1)
if(TARGET tervalor-prn)
  tervalor_install_man(tervalor-prn 1)
endif()

# The launcher knows the version it was installed with (BUILD/tervalor-launch).
configure_file(${PROJECT_SOURCE_DIR}/scripts/tervalor-launch ${PROJECT_BINARY_DIR}/tervalor-launch @ONLY)

if(TARGET tervalor)
  install(TARGETS tervalor RUNTIME DESTINATION ${TERVALOR_INSTALL_GAMESDIR})
  install(PROGRAMS ${PROJECT_BINARY_DIR}/tervalor-launch DESTINATION ${TERVALOR_INSTALL_GAMESDIR})
  install(TARGETS tervalor-message RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tervalor)
  tervalor_install_man(tervalor 6)
  tervalor_install_man(tervalor-launch 6)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TERVALOR_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TERVALOR_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icons, drawn by the same code as the window's icon.
  add_executable(tervalor-icons ${PROJECT_SOURCE_DIR}/packaging/make_icons.cpp)
  target_link_libraries(tervalor-icons PRIVATE tervalor_sdl PNG::PNG)
  set(icon_stamp ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor/256x256/apps/${TERVALOR_APP_ID}.png)
  add_custom_command(OUTPUT ${icon_stamp}
                     COMMAND tervalor-icons ${CMAKE_CURRENT_BINARY_DIR}/icons
                     DEPENDS tervalor-icons
                     COMMENT "Drawing the icons")
  add_custom_target(tervalor_icons ALL DEPENDS ${icon_stamp})
  install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# The presentation benchmark also measures a real window when SDL is there
# (through SDL's surface and through the window's own X11 pixels).
if(TARGET present_bench AND TARGET SDL2::SDL2 AND TARGET X11::Xext)
  target_sources(present_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl/x11.cpp)
  target_link_libraries(present_bench PRIVATE SDL2::SDL2 X11::X11 X11::Xext)
  target_compile_definitions(present_bench PRIVATE TERVALOR_PRESENT_WINDOW=1)
endif()
