# Read by CPack once for each package it makes (CPACK_PROJECT_CONFIG_FILE): the .deb alone also
# installs the component that holds lintian's override.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 zt_build_dir)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${zt_build_dir}" ztprog lintian /)
endif()
