# What `cmake --install` puts where, and the packages CPack makes of it:
#
#   on Linux    ztprog_VERSION_ARCH.deb and ztprog-VERSION-linux-PROCESSOR.tar.gz (amd64 and
#               x86_64, or arm64 and aarch64), one tree: bin/ztprog, bin/ztimage,
#               share/man/man1/*.1.gz, share/doc/ztprog/ (README.md, copyright, changelog.gz,
#               examples/), share/ztprog/ztprog.html
#   for Windows ztprog-VERSION-win64.zip: ztprog.exe, ztimage.exe, README.txt (a text of its
#               own, for Windows), ztprog.txt and ztimage.txt (the manual pages as plain text),
#               examples\, ztprog.html and DOS\ (ZTPROG.EXE, ZTIMAGE.EXE and README.TXT, from
#               the dos preset's build)
#
# The package presets (package, package-arm64, package-windows) make them, and
# `bash package/dist.sh` makes all of them at once into dist/.
# Every name and footer takes its version from project().

# Every folder an install makes, in a package's tree or under a prefix, is rwxr-xr-x, whatever
# the builder's umask (which would otherwise give the .deb's folders 775 under umask 0002): the
# packages hold the same bytes from any builder, with the modes Debian wants. CPack takes this
# for its trees too (CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ZT_WEB_PAGE "${PROJECT_SOURCE_DIR}/build/web/web/ztprog.html" CACHE FILEPATH
    "The browser page (the web preset builds it; the package presets take package-web's), installed beside the programs")
# A package without the page is a failed build, not a smaller package: the package presets set
# this, and then configuring without the page, or packaging after it went, fails. A plain
# `cmake --install` takes the page when it is there.
option(ZT_WEB_PAGE_REQUIRED "Fail unless the browser page is there to install" OFF)
if(ZT_WEB_PAGE_REQUIRED)
  if(NOT EXISTS "${ZT_WEB_PAGE}")
    message(FATAL_ERROR "the packages carry the browser page, and ${ZT_WEB_PAGE} is not there: "
                        "build it first (cmake --workflow --preset package-web), or name it with "
                        "-DZT_WEB_PAGE=")
  endif()
  set(zt_web_page_optional)
  # The package presets stop where the packages would come out other bytes without a word: CPack
  # strips the programs with the strip found here, and packages them unstripped when none was
  # found, or stripped otherwise when a cross build found only the PC's own; and where there is
  # no g++, CMake takes another compiler (clang++).
  get_filename_component(zt_strip_name "${CMAKE_STRIP}" NAME)
  if(NOT CMAKE_STRIP OR (ZT_CROSS_TRIPLE AND NOT zt_strip_name MATCHES "^${ZT_CROSS_TRIPLE}-"))
    message(FATAL_ERROR "the packages hold stripped programs, and no strip was found for "
                        "${CMAKE_CXX_COMPILER} (Debian's binutils for its system gives it)")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "the packages' programs are built with g++, and ${CMAKE_CXX_COMPILER} "
                        "is ${CMAKE_CXX_COMPILER_ID}: install g++, or name one with -DCMAKE_CXX_COMPILER=")
  endif()
else()
  set(zt_web_page_optional OPTIONAL)
endif()
set(ZT_DOS_PROGRAMS "${PROJECT_SOURCE_DIR}/build/dos" CACHE PATH
    "The dos preset's build, whose ZTPROG.EXE and ZTIMAGE.EXE go into the Windows zip's DOS folder")
# The same for the zip's DOS folder: package-windows sets this and takes package-dos's programs.
option(ZT_DOS_PROGRAMS_REQUIRED "Fail unless the DOS programs are there for the Windows zip" OFF)
if(ZT_DOS_PROGRAMS_REQUIRED AND "ZIP" IN_LIST zt_package_generators)
  foreach(program ZTPROG.EXE ZTIMAGE.EXE)
    if(NOT EXISTS "${ZT_DOS_PROGRAMS}/${program}")
      message(FATAL_ERROR "the zip carries the DOS programs, and ${ZT_DOS_PROGRAMS}/${program} is "
                          "not there: build them first (cmake --workflow --preset package-dos), "
                          "or name their folder with -DZT_DOS_PROGRAMS=")
    endif()
  endforeach()
endif()
set(zt_maintainer "ztprog maintainers <maintainers@users.noreply.c-seed-9297f2ca.example>")

# The manual pages, with the project's version in their footers.
set(zt_man_dir "${PROJECT_BINARY_DIR}/man")
set(zt_pages ztprog ztimage)
foreach(page IN LISTS zt_pages)
  configure_file(man/${page}.1 "${zt_man_dir}/${page}.1" @ONLY)
endforeach()

# A changelog entry for every version packaged: the newest one names this version.
file(STRINGS package/changelog zt_changelog_head LIMIT_COUNT 1)
string(FIND "${zt_changelog_head}" "ztprog (${PROJECT_VERSION}) " zt_changelog_at)
if(NOT zt_changelog_at EQUAL 0)
  message(FATAL_ERROR "package/changelog begins with \"${zt_changelog_head}\": "
                      "give version ${PROJECT_VERSION} an entry at its top")
endif()

if("ZIP" IN_LIST zt_package_generators)
  install(TARGETS ztprog ztimage RUNTIME DESTINATION .)
  find_program(ZT_GROFF NAMES groff)
  set(zt_texts "${PROJECT_BINARY_DIR}/windows_texts")
  add_custom_command(OUTPUT "${zt_texts}/README.txt"
    COMMAND ${CMAKE_COMMAND} -DPROJECT_VERSION=${PROJECT_VERSION}
            -DINPUT=${PROJECT_SOURCE_DIR}/package/README-windows.txt
            -DOUTPUT=${zt_texts}/README.txt -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS package/README-windows.txt cmake/windows_text.cmake VERBATIM)
  set(zt_text_files "${zt_texts}/README.txt")
  foreach(page IN LISTS zt_pages)
    add_custom_command(OUTPUT "${zt_texts}/${page}.txt"
      COMMAND ${CMAKE_COMMAND} -DGROFF=${ZT_GROFF} -DINPUT=${zt_man_dir}/${page}.1
              -DOUTPUT=${zt_texts}/${page}.txt -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS "${zt_man_dir}/${page}.1" cmake/windows_text.cmake VERBATIM)
    list(APPEND zt_text_files "${zt_texts}/${page}.txt")
  endforeach()
  add_custom_target(zt_windows_texts ALL DEPENDS ${zt_text_files})
  install(FILES ${zt_text_files} DESTINATION .)
  install(DIRECTORY examples/ DESTINATION examples)
  install(FILES "${ZT_WEB_PAGE}" DESTINATION . RENAME ztprog.html ${zt_web_page_optional})
  # The DOS programs, for the PC beside the EPROM programmer: one zip carries every system's.
  if(EXISTS "${ZT_DOS_PROGRAMS}/ZTPROG.EXE" AND EXISTS "${ZT_DOS_PROGRAMS}/ZTIMAGE.EXE")
    add_custom_command(OUTPUT "${zt_texts}/README.TXT"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/package/dos_readme.txt
              -DOUTPUT=${zt_texts}/README.TXT -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS package/dos_readme.txt cmake/windows_text.cmake VERBATIM)
    add_custom_target(zt_dos_readme ALL DEPENDS "${zt_texts}/README.TXT")
    install(FILES "${ZT_DOS_PROGRAMS}/ZTPROG.EXE" "${ZT_DOS_PROGRAMS}/ZTIMAGE.EXE"
            "${zt_texts}/README.TXT" DESTINATION DOS)
  endif()
else()
  install(TARGETS ztprog ztimage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Debian's way with manual pages and changelogs: gzip -9n, no name or time in the header.
  find_program(ZT_GZIP NAMES gzip REQUIRED)
  set(zt_gzipped)
  foreach(page IN LISTS zt_pages)
    add_custom_command(OUTPUT "${zt_man_dir}/${page}.1.gz"
      COMMAND ${ZT_GZIP} -9nkf "${zt_man_dir}/${page}.1"
      DEPENDS "${zt_man_dir}/${page}.1" VERBATIM)
    list(APPEND zt_gzipped "${zt_man_dir}/${page}.1.gz")
  endforeach()
  configure_file(package/changelog "${PROJECT_BINARY_DIR}/doc/changelog" COPYONLY)
  add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/doc/changelog.gz"
    COMMAND ${ZT_GZIP} -9nkf "${PROJECT_BINARY_DIR}/doc/changelog"
    DEPENDS "${PROJECT_BINARY_DIR}/doc/changelog" VERBATIM)
  add_custom_target(zt_gzipped_docs ALL
    DEPENDS ${zt_gzipped} "${PROJECT_BINARY_DIR}/doc/changelog.gz")

  install(FILES ${zt_gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md package/copyright "${PROJECT_BINARY_DIR}/doc/changelog.gz"
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(FILES "${ZT_WEB_PAGE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/ztprog RENAME ztprog.html
          ${zt_web_page_optional})
  # Only the .deb carries lintian's override: a component of its own, left out of every other
  # install (see packaging_generator.cmake).
  install(FILES package/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME ztprog COMPONENT lintian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME ztprog)
set(CPACK_PACKAGE_VENDOR "ztprog maintainers")
set(CPACK_PACKAGE_CONTACT "${zt_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
if("ZIP" IN_LIST zt_package_generators)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
  # CPack asks dpkg for the architecture, which is the build machine's: a cross build names its
  # own in Debian's words.
  if(CMAKE_CROSSCOMPILING)
    set(zt_debian_architectures aarch64 arm64 x86_64 amd64 s390x s390x)
    list(FIND zt_debian_architectures "${CMAKE_SYSTEM_PROCESSOR}" zt_at)
    if(zt_at LESS 0)
      message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    math(EXPR zt_at "${zt_at} + 1")
    list(GET zt_debian_architectures ${zt_at} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  endif()
endif()
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/packaging_generator.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${zt_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Below the synopsis, which CPack takes from CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ztprog turns a text list of radio channels into the 4096-byte memory image
of a ZT310 or ZT870 device, to be burnt into the device with a programmer.
ztimage shows an image as a table, lists it back as a channel list, checks
a list for what ztprog will make of it, and compares two images, such as
the one built and the one read back from the device.")

include(CPack)
