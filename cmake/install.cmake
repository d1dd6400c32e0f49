# What `make install` puts under the prefix: the program and the editor
# wrapper, the manual pages, the manual, and the demo drive tree (as built:
# Shift-JIS with CR LF) with its README and start script.
include(GNUInstallDirs)

install(TARGETS vemro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/sjisedit DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(section 1 5)
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.${section})
  if(pages)
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()

# The manual and its pictures keep their places under docs/, so that the
# links between them hold.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/docs)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
    FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
endif()

install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vemro/demo USE_SOURCE_PERMISSIONS)
install(FILES ${CMAKE_SOURCE_DIR}/demo/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/vemro/demo)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/demo/run.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/vemro/demo)
