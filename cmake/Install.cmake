# What `cmake --install` puts where, under any prefix (GNUInstallDirs), and
# the Debian package made from the same rules (`make deb`, through CPack).
# The program finds its assets from its own folder (AssetSearch), so the
# installed tree works wherever it is copied to.

install(TARGETS swiperun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${SWIPERUN_INSTALL_ASSET_DIR})

set(SWIPERUN_GENERATED ${CMAKE_BINARY_DIR}/generated)

# The menu's icon is the window's: drawn by the engine's own code, written at
# the sizes icon themes look for.
add_executable(swiperun_icons src/tools/WriteIcons.cpp)
target_link_libraries(swiperun_icons PRIVATE swiperun_engine)
set(SWIPERUN_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icon_files "")
foreach(size ${SWIPERUN_ICON_SIZES})
  list(APPEND icon_files ${SWIPERUN_GENERATED}/icons/${size}x${size}/apps/swiperun.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND swiperun_icons ${SWIPERUN_GENERATED}/icons ${SWIPERUN_ICON_SIZES}
  DEPENDS swiperun_icons
  COMMENT "Drawing the icons" VERBATIM)
install(DIRECTORY ${SWIPERUN_GENERATED}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The manual page is the program's --help turned into roff.
add_custom_command(OUTPUT ${SWIPERUN_GENERATED}/swiperun.6.gz
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/help-to-man.sh $<TARGET_FILE:swiperun> ${SWIPERUN_GENERATED}/swiperun.6
  COMMAND gzip -9nf ${SWIPERUN_GENERATED}/swiperun.6
  DEPENDS swiperun ${CMAKE_SOURCE_DIR}/scripts/help-to-man.sh
  COMMENT "Writing the manual page from --help" VERBATIM)
install(FILES ${SWIPERUN_GENERATED}/swiperun.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES packaging/swiperun.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The AppStream data shows the README's screenshots, installed with the README.
set(SWIPERUN_SCREENSHOT_URL "file://${CMAKE_INSTALL_FULL_DOCDIR}/screenshots" CACHE STRING
  "Where the AppStream data points for the screenshots (a web address once they are published)")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${SWIPERUN_RELEASE_EPOCH})
string(TIMESTAMP SWIPERUN_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP SWIPERUN_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(saved_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
endif()
configure_file(packaging/swiperun.metainfo.xml.in ${SWIPERUN_GENERATED}/swiperun.metainfo.xml @ONLY)
install(FILES ${SWIPERUN_GENERATED}/swiperun.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures of the look before docs/ART.md stay in the source tree.
install(DIRECTORY docs/screenshots/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/screenshots PATTERN "before" EXCLUDE)

set(SWIPERUN_MAINTAINER "Swipe Runner developers <swiperun@example.org>" CACHE STRING
  "The package's maintainer, name and address")
set(generated_files ${icon_files} ${SWIPERUN_GENERATED}/swiperun.6.gz)
if(SWIPERUN_DEBIAN_DOCS)
  # The package is made here, not from someone else's release: a native
  # package, whose changelog is changelog.gz.
  configure_file(packaging/changelog.in ${SWIPERUN_GENERATED}/changelog @ONLY)
  add_custom_command(OUTPUT ${SWIPERUN_GENERATED}/changelog.gz
    COMMAND gzip -9nkf ${SWIPERUN_GENERATED}/changelog
    DEPENDS ${SWIPERUN_GENERATED}/changelog VERBATIM)
  list(APPEND generated_files ${SWIPERUN_GENERATED}/changelog.gz)
  install(FILES ${SWIPERUN_GENERATED}/changelog.gz packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(swiperun_install_files ALL DEPENDS ${generated_files})

# The Debian package: the same install rules under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME swiperun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SWIPERUN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SWIPERUN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D running game played with swipes")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The runner runs by itself along a course put together from ready-made
pieces; the player swipes sideways before a corner to take it, up to jump,
down to slide under a low bar, and tilts to shift sideways. There is a
tutorial course, three timed stages and two endless modes, with the best
scores of each mode kept across launches. Keyboard, mouse and game
controllers play as well.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The text needs the DejaVu fonts, and pictures need a GL and an EGL library,
# which libepoxy opens at run time and so no linker list names.
set(swiperun_runtime_depends "fonts-dejavu-core, libgl1, libegl1")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${swiperun_runtime_depends}")
else()
  # What dpkg-shlibdeps finds on Debian 12.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libbullet3.24, libc6, libepoxy0, libgcc-s1, libglfw3, libopenal1, libstdc++6, ${swiperun_runtime_depends}")
endif()
include(CPack)
