# Installation: headers into include/tovak, libraries, runcmd, a CMake
# package (find_package(Tovak) -> Tovak::gis, Tovak::datetime) and a
# pkg-config file (tovak.pc).
include(CMakePackageConfigHelpers)

set(TOVAK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tovak)

install(TARGETS gis datetime runcmd
  EXPORT TovakTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tovak)

install(EXPORT TovakTargets NAMESPACE Tovak:: DESTINATION ${TOVAK_CMAKE_DIR})

configure_package_config_file(cmake/TovakConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TovakConfig.cmake
  INSTALL_DESTINATION ${TOVAK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TovakConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TovakConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/TovakConfigVersion.cmake
        DESTINATION ${TOVAK_CMAKE_DIR})

configure_file(cmake/tovak.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tovak.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tovak.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
