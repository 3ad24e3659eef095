# The Debian package (cpack -G DEB): the programs, the libraries and the data
# files in /usr/lib/dorvane, side by side as in the build's bin folder, so that
# the programs find everything beside themselves; links in /usr/bin for what a
# user starts; the desktop entry, the icon and the manual pages where the
# desktop and man look for them.
set(DORVANE_PKG_DIR lib/dorvane)
set(DORVANE_PKG_STAGE ${CMAKE_BINARY_DIR}/package)
set(dorvane_read_only OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(program IN ITEMS dorvane dorvane-cli fwloader ardv-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${DORVANE_PKG_DIR})
  endif()
endforeach()
# Loaded by name from the program folder, never linked: no soname to export.
install(TARGETS ARDVINTFC PICBOOT_M LIBRARY DESTINATION ${DORVANE_PKG_DIR} PERMISSIONS ${dorvane_read_only})
install(FILES "${PROJECT_SOURCE_DIR}/data/config.xml" "${PROJECT_SOURCE_DIR}/data/Table US.xml"
              "${PROJECT_SOURCE_DIR}/data/Table EU.xml" "${PROJECT_SOURCE_DIR}/data/fwloader.INI"
        DESTINATION ${DORVANE_PKG_DIR})

# The commands a user types. The programs find their folder through
# /proc/self/exe, which names the link's target.
file(MAKE_DIRECTORY ${DORVANE_PKG_STAGE}/bin)
foreach(program IN ITEMS dorvane dorvane-cli ardv-sim)
  if(TARGET ${program})
    file(CREATE_LINK ../${DORVANE_PKG_DIR}/${program} ${DORVANE_PKG_STAGE}/bin/${program} SYMBOLIC)
    install(FILES ${DORVANE_PKG_STAGE}/bin/${program} DESTINATION bin)
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/dorvane.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dorvane.svg DESTINATION share/icons/hicolor/scalable/apps)

# Manual pages and the Debian changelog, with the version filled in and
# compressed as Debian wants them.
set(dorvane_docs "")
foreach(page IN ITEMS dorvane dorvane-cli ardv-sim)
  if(page STREQUAL "dorvane-cli" AND NOT TARGET dorvane-cli)
    continue()
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${DORVANE_PKG_STAGE}/man/${page}.1 @ONLY)
  list(APPEND dorvane_docs ${DORVANE_PKG_STAGE}/man/${page}.1)
endforeach()
# A version without a Debian revision makes a native package, whose changelog
# is changelog.gz.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${DORVANE_PKG_STAGE}/doc/changelog @ONLY)
list(APPEND dorvane_docs ${DORVANE_PKG_STAGE}/doc/changelog)
set(dorvane_compressed "")
foreach(doc IN LISTS dorvane_docs)
  add_custom_command(OUTPUT ${doc}.gz COMMAND gzip -9nf -k ${doc} DEPENDS ${doc} VERBATIM)
  list(APPEND dorvane_compressed ${doc}.gz)
endforeach()
add_custom_target(dorvane_package_docs ALL DEPENDS ${dorvane_compressed})
list(FILTER dorvane_compressed INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${dorvane_compressed} DESTINATION share/man/man1)
install(FILES ${DORVANE_PKG_STAGE}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION share/doc/dorvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dorvane service tool developers")
set(DORVANE_PACKAGE_MAINTAINER "Dorvane service tool developers <dorvane-tool@example.org>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${DORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for Dorvane R310 flow meters")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Reads and changes the settings of Dorvane flow meters connected through USB,
shows their live measurements, calibrates them, writes production reports
and updates their firmware (dorvane, with the programmer fwloader).
dorvane-cli offers the same operations from a shell, and ardv-sim simulates
meters for demonstrations and training.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
