# The raster store is raced against GDAL's GeoTIFF, which only this
# benchmark links.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(${bench} PRIVATE PkgConfig::GDAL)
