# The installation: the game, its resources folder and what a Linux desktop
# needs to list it (desktop entry, icon theme, software-centre metadata, file
# types, manual page). Nothing of the tests, benchmarks or artwork tools is installed.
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
# The jigsaw and saved-game file types. The desktop entry names no MimeType:
# the game opens no file given to it, so it must not offer to open them.
install(FILES ${desktop}/tessellora-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME tessellora.xml)
# A direct install refreshes that prefix's file-type database so the desktop
# sees the types at once; a staged one (DESTDIR) leaves it to the package.
set(mime_dir "${CMAKE_INSTALL_DATADIR}/mime")
if(NOT IS_ABSOLUTE "${mime_dir}")
  set(mime_dir "\${CMAKE_INSTALL_PREFIX}/${mime_dir}")
endif()
install(CODE "
  find_program(update_mime_database update-mime-database)
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND update_mime_database)
    execute_process(COMMAND \${update_mime_database} \"${mime_dir}\")
  endif()")
foreach(side 16 22 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/ProgramIcon${side}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps RENAME tessellora.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
