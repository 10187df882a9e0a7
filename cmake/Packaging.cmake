# Installing and packaging: `cpack` in a release build makes vna-orv_<version>_amd64.deb.
# The program folder goes to /usr/lib/vna-orv (the program finds its shipped files beside its
# executable and writes nothing there); /usr/bin gets the program as a link and the tools.
include(GNUInstallDirs)

set(ORV_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/vna-orv)
if(CMAKE_INSTALL_LIBDIR MATCHES "^lib/")
  # A Debian multiarch libdir; the program folder sits directly below lib.
  set(ORV_INSTALL_PROGRAM_DIR lib/vna-orv)
endif()

install(TARGETS vna-orv RUNTIME DESTINATION ${ORV_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${ORV_PROGRAM_DIR}/LST DESTINATION ${ORV_INSTALL_PROGRAM_DIR})
install(FILES ${ORV_PROGRAM_DIR}/Report.dotx ${ORV_PROGRAM_DIR}/Z9917305.pdf
        DESTINATION ${ORV_INSTALL_PROGRAM_DIR} OPTIONAL)

# /usr/bin/vna-orv: a relative link into the program folder.
set(ORV_BIN_LINK ${CMAKE_BINARY_DIR}/install/vna-orv)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(CREATE_LINK ../${ORV_INSTALL_PROGRAM_DIR}/vna-orv ${ORV_BIN_LINK} SYMBOLIC)
install(FILES ${ORV_BIN_LINK} DESTINATION ${CMAKE_INSTALL_BINDIR})

install(TARGETS orv-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET orv-hub)
  install(TARGETS orv-hub RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The desktop: menu entry, file type of data logs, icon in every size.
set(ORV_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${ORV_ICON_DIR}/vna-orv.svg ${ORV_ICON_DIR}/256x256/vna-orv.png
  COMMAND $<TARGET_FILE:icon-render> ${ORV_ICON_DIR}
  DEPENDS icon-render
  COMMENT "Drawing the program icon"
  VERBATIM)
add_custom_target(program_icon ALL DEPENDS ${ORV_ICON_DIR}/vna-orv.svg)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/vna-orv.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/desktop/vna-orv.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${ORV_ICON_DIR}/vna-orv.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${ORV_ICON_DIR}/${size}x${size}/vna-orv.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# What Debian expects of every package: the copyright, the changelog and a manual page for each
# program, compressed with gzip -9n (no name or time stamp, so the same source gives the same
# bytes). The package is native (it is built from this tree, not from someone else's), so its
# changelog is changelog.gz.
set(ORV_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
set(ORV_COMPRESSED_DOCS)
function(orv_compressed_doc source name)
  set(plain ${ORV_DOC_DIR}/configured/${name})
  configure_file(${source} ${plain} @ONLY)
  add_custom_command(
    OUTPUT ${ORV_DOC_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${plain} ${ORV_DOC_DIR}/${name}
    COMMAND gzip -9nf ${ORV_DOC_DIR}/${name}
    DEPENDS ${plain}
    VERBATIM)
  set(ORV_COMPRESSED_DOCS ${ORV_COMPRESSED_DOCS} ${ORV_DOC_DIR}/${name}.gz PARENT_SCOPE)
endfunction()
set(ORV_MAN_PAGES vna-orv orv-tool orv-hub)
foreach(page ${ORV_MAN_PAGES})
  orv_compressed_doc(${PROJECT_SOURCE_DIR}/data/man/${page}.1 ${page}.1)
  install(FILES ${ORV_DOC_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
orv_compressed_doc(${PROJECT_SOURCE_DIR}/data/debian/changelog changelog)
add_custom_target(package_docs ALL DEPENDS ${ORV_COMPRESSED_DOCS})
install(FILES ${ORV_DOC_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vna-orv)
# What lintian reports on purpose, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vna-orv)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vna-orv)
set(CPACK_PACKAGE_VENDOR "HalvoDadidu")
set(CPACK_PACKAGE_VERSION ${ORV_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Diagnostics and data logging for the R5-CU engine control unit")
# One text with its own line breaks (lines of at most 80 characters): a list of strings would be
# joined with ";" into the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Reads the ECU's identity and engine hours, reads and clears its error memory,\n"
       "records live engine parameters into data log files and analyses them as\n"
       "charts, trims the instruments and the idle speed, over the ECU's serial line.\n"
       "Includes orv-tool, to inspect and export the program's files from the command\n"
       "line, and orv-hub, a communication server that shares the serial line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VNA-ORV developers <vna-orv@halvodadidu.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The packaged programs are stripped; the build's own copies keep their symbols.
set(CPACK_STRIP_FILES ON)
include(CPack)
