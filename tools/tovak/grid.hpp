// grid.hpp - a raster file opened through GDAL and its grid as a header.
#ifndef TOVAK_TOOL_GRID_HPP
#define TOVAK_TOOL_GRID_HPP

#include <gdal_priv.h>

#include <memory>
#include <string>

#include "commands.hpp"

namespace tovak::tool {

struct Grid {
    Cell_head head{};       // edges, rows, columns, resolutions, projection
    bool south_up = false;  // the file's first row is its southern one
};

// A raster file open for reading; Failure when GDAL cannot open it.
class RasterFile {
public:
    explicit RasterFile(const std::string &path);
    GDALDataset &dataset() { return *ds_; }
    // The grid from the geotransform.  A file without one is a grid of unit
    // cells, west 0 and south 0.  A rotated or sheared grid is refused.
    Grid grid();
    // The reference system as WKT, or "" when the file has none.
    std::string crs_wkt();

private:
    std::string path_;
    std::unique_ptr<GDALDataset> ds_;
};

}  // namespace tovak::tool

#endif
