# The installation: the game, its resources folder and what a Linux desktop
# needs to list it (desktop entry, icon theme, software-centre metadata, manual
# page). Nothing of the tests, benchmarks or artwork tools is installed.
set(desktop ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS tessellora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The resources folder is replaced as a whole, so a file renamed or dropped
# since an older installation leaves no stale copy behind. The game never
# writes there (everything it writes goes to the player's data folder).
set(resources_dir "${TESSELLORA_INSTALL_RESOURCES_DIR}")
if(NOT IS_ABSOLUTE "${resources_dir}")
  set(resources_dir "\${CMAKE_INSTALL_PREFIX}/${resources_dir}")
endif()
install(CODE "file(REMOVE_RECURSE \"\$ENV{DESTDIR}${resources_dir}\")")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/bundle/ DESTINATION ${TESSELLORA_INSTALL_RESOURCES_DIR})

install(FILES ${desktop}/tessellora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop}/tessellora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop}/tessellora.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(side 16 22 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ProgramIcon${side}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps RENAME tessellora.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
