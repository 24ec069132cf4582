# Link dependencies of the libraries besides the C and C++ runtime.
#
# Each is linked privately: a program that links the shared libraries needs
# nothing of them.  A static link of tovak needs them all, so each one is
# also written where consumers find it: tovak.pc (Libs.private for a plain
# system library, Requires.private for a pkg-config module), the package
# config TovakConfig.cmake (find_dependency) and the Depends line of the
# Debian package.  install.cmake reads what these functions record.
#
#   tovak_system_library(<lib> <name>)
#       a library of the platform's runtime, linked as -l<name> (libm);
#   tovak_package_dependency(<lib> PACKAGE <CMake package>
#                            TARGETS <imported target>... PKG_CONFIG <module>
#                            DEB <Debian package>)
#       a library found with find_package(<CMake package> CONFIG); the first
#       of the TARGETS that the package defines is linked.  For example:
#
#   tovak_package_dependency(gis PACKAGE zstd TARGETS zstd::libzstd_shared zstd::libzstd_static
#                            PKG_CONFIG libzstd DEB libzstd-dev)

# The C++ runtime as a C program's link lacks it (stdc++ with g++): the
# static libraries name it for their consumers, which may link with the C
# compiler.
set(TOVAK_CXX_RUNTIME ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
list(REMOVE_ITEM TOVAK_CXX_RUNTIME ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})

function(tovak_system_library lib name)
  target_link_libraries(${lib} PRIVATE ${name})
  target_link_libraries(${lib}_testing PUBLIC ${name})
  set_property(GLOBAL APPEND PROPERTY TOVAK_LIBS_PRIVATE "-l${name}")
endfunction()

function(tovak_package_dependency lib)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PACKAGE;PKG_CONFIG;DEB" "TARGETS")
  find_package(${arg_PACKAGE} CONFIG REQUIRED)
  foreach(candidate IN LISTS arg_TARGETS)
    if(TARGET ${candidate})
      set(target ${candidate})
      break()
    endif()
  endforeach()
  if(NOT target)
    message(FATAL_ERROR "${arg_PACKAGE} defines none of ${arg_TARGETS}")
  endif()
  target_link_libraries(${lib}_objects PRIVATE ${target})
  target_link_libraries(${lib} PRIVATE ${target})
  target_link_libraries(${lib}_testing PUBLIC ${target})
  set_property(GLOBAL APPEND PROPERTY TOVAK_PC_REQUIRES_PRIVATE ${arg_PKG_CONFIG})
  set_property(GLOBAL APPEND PROPERTY TOVAK_FIND_DEPENDENCIES "find_dependency(${arg_PACKAGE} CONFIG)")
  set_property(GLOBAL APPEND PROPERTY TOVAK_DEB_DEPENDS ${arg_DEB})
endfunction()
