# The zone area is raced against GeographicLib's authalic latitude, which
# only this benchmark and the measure tests link.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GeographicLib REQUIRED IMPORTED_TARGET geographiclib)
target_link_libraries(${bench} PRIVATE PkgConfig::GeographicLib)
