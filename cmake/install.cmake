# Installation: headers into include/tovak, the libraries into the libdir,
# runcmd, a CMake package (find_package(Tovak) -> Tovak::gis,
# Tovak::datetime, Tovak::runcmd), a pkg-config file (tovak.pc) and, with
# cpack -G DEB, a Debian package of all of it.  The build tree is exported
# too: find_package(Tovak) with Tovak_DIR set to the build directory uses
# the libraries where they were built.
#
# Every directory comes from GNUInstallDirs as the packager gives it.  When
# the libdir and the includedir are relative (lib, lib64,
# lib/x86_64-linux-gnu), the installed tree is relocatable: tovak.pc finds
# the prefix from where it lies and the CMake package from where its files
# lie, so the tree works after it is moved.  An absolute directory is
# written as given.
include(CMakePackageConfigHelpers)

set(TOVAK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tovak)
set(TOVAK_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# What a static link needs besides the libraries: the recorded dependencies,
# then the C++ runtime, which a C program's link would otherwise miss.
get_property(TOVAK_FIND_DEPENDENCIES GLOBAL PROPERTY TOVAK_FIND_DEPENDENCIES)
list(JOIN TOVAK_FIND_DEPENDENCIES "\n  " TOVAK_FIND_DEPENDENCIES)
get_property(requires GLOBAL PROPERTY TOVAK_PC_REQUIRES_PRIVATE)
list(JOIN requires " " TOVAK_PC_REQUIRES_PRIVATE)
get_property(libs GLOBAL PROPERTY TOVAK_LIBS_PRIVATE)
list(TRANSFORM TOVAK_CXX_RUNTIME PREPEND "-l" OUTPUT_VARIABLE cxx_runtime)
list(APPEND libs ${cxx_runtime})
list(REMOVE_DUPLICATES libs)
list(JOIN libs " " TOVAK_PC_LIBS_PRIVATE)

# tovak.pc
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TOVAK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(TOVAK_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(TOVAK_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  # From <prefix>/<libdir>/pkgconfig back up to <prefix>: one ".." a level.
  file(RELATIVE_PATH pc_to_prefix "/prefix/${TOVAK_PC_DIR}" "/prefix")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(TOVAK_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(TOVAK_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(TOVAK_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/tovak.pc.in ${PROJECT_BINARY_DIR}/tovak.pc @ONLY)

# The package configuration, once for the install tree and once for the
# build tree, and one version file for both.
configure_package_config_file(cmake/TovakConfig.cmake.in
  ${PROJECT_BINARY_DIR}/install/TovakConfig.cmake
  INSTALL_DESTINATION ${TOVAK_CMAKE_DIR})
configure_package_config_file(cmake/TovakConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TovakConfig.cmake
  INSTALL_DESTINATION ${PROJECT_BINARY_DIR} INSTALL_PREFIX ${PROJECT_BINARY_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TovakConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
export(TARGETS gis datetime runcmd NAMESPACE Tovak:: FILE ${PROJECT_BINARY_DIR}/TovakTargets.cmake)

if(NOT TOVAK_INSTALL)
  return()
endif()

install(TARGETS gis datetime runcmd
  EXPORT TovakTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tovak)
install(EXPORT TovakTargets NAMESPACE Tovak:: DESTINATION ${TOVAK_CMAKE_DIR})
install(FILES ${PROJECT_BINARY_DIR}/install/TovakConfig.cmake
              ${PROJECT_BINARY_DIR}/TovakConfigVersion.cmake
        DESTINATION ${TOVAK_CMAKE_DIR})
install(FILES ${PROJECT_BINARY_DIR}/tovak.pc DESTINATION ${TOVAK_PC_DIR})

# The Debian package: cpack -G DEB in the build directory writes
# tovak_<version>_<arch>.deb with everything installed above (and whatever
# else the build installs, such as share/tovak).  Its library dependencies
# come from dpkg-shlibdeps; those of the headers (the -dev packages of the
# libraries that tovak.pc requires) from the recorded dependencies.
set(CPACK_PACKAGE_NAME tovak)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "The gis and datetime libraries with their C headers, the runcmd program, tovak.pc and the CMake package Tovak.")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "tovak developers <tovak@invalid>")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
get_property(deb_depends GLOBAL PROPERTY TOVAK_DEB_DEPENDS)
list(JOIN deb_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
include(CPack)
