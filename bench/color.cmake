# The EGM96 part of the colour benchmark races GDAL's colour relief, which
# only this benchmark links.
find_package(PkgConfig REQUIRED)
pkg_check_modules(gdal REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${bench} PRIVATE PkgConfig::gdal)
