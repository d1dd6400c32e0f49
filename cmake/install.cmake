# What `make install` puts under the prefix, in the places Debian expects:
# the program and the editor wrapper in bin, the manual pages, README.md with
# the manual and its pictures under docs/ beside it (so that README's links
# hold where it is installed) and the demo's README in share/doc/vemro, and
# the demo drive tree (as built: Shift-JIS with CR LF) with its start script
# in share/vemro/demo.
install(TARGETS vemro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/sjisedit DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(section 1 5)
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.${section})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB documents CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${documents} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${CMAKE_SOURCE_DIR}/demo/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/demo)

install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vemro/demo USE_SOURCE_PERMISSIONS)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/demo/run.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/vemro/demo)
