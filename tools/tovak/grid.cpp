// A raster file's grid and reference system, as a header of the database.
#include <ogr_spatialref.h>

#include <cmath>
#include <string>

#include "grid.hpp"

namespace tovak::tool {

// The file is opened read-only as a raster. A file with no band is refused, so band 1 exists for
// every later call.
RasterFile::RasterFile(const std::string &path) : path_(path) {
    gdal_init();
    CPLErrorReset();
    ds_.reset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!ds_)
        fail("cannot open %s: %s", path.c_str(), gdal_reason().c_str());
    if (ds_->GetRasterCount() < 1)
        fail("%s holds no raster band", path.c_str());
}

Grid RasterFile::grid() {
    Grid g;
    Cell_head &h = g.head;
    h.rows = ds_->GetRasterYSize();
    h.cols = ds_->GetRasterXSize();
    double gt[6];
    // Without a geotransform, each cell is one unit and the origin is north = rows, so the south
    // edge comes out at 0. For example, 200 rows give north 200 and south 0.
    if (ds_->GetGeoTransform(gt) != CE_None) {
        gt[0] = 0, gt[1] = 1, gt[2] = 0, gt[3] = h.rows, gt[4] = 0, gt[5] = -1;
    }
    if (gt[2] != 0 || gt[4] != 0)
        fail("%s has a rotated grid (geotransform rotation terms %g and %g): only north-up "
             "grids can be imported; warp it north-up first",
             path_.c_str(), gt[2], gt[4]);
    // The column step must be positive and the row step nonzero, of either sign. A NaN column step
    // fails the > 0 test.
    if (!(gt[1] > 0) || gt[5] == 0 || !std::isfinite(gt[0]) || !std::isfinite(gt[3]) ||
        !std::isfinite(gt[5]))
        fail("%s has an unusable geotransform (cell size %g by %g)", path_.c_str(), gt[1], gt[5]);
    g.south_up = gt[5] > 0;
    h.ew_res = gt[1];
    h.ns_res = std::fabs(gt[5]);
    h.west = gt[0];
    h.east = gt[0] + h.cols * gt[1];
    // In a south-up file, gt[3] is the southern edge. For example, origin 100 with 50 rows of 2
    // gives north 200 and south 100.
    h.north = g.south_up ? gt[3] + h.rows * gt[5] : gt[3];
    h.south = h.north - h.rows * h.ns_res;

    const OGRSpatialReference *srs = ds_->GetSpatialRef();
    int north_hemisphere = 0;
    // A geographic system becomes lat-long, and UTM keeps its zone, negative in the southern
    // hemisphere. Any other system, or none, becomes XY, while crs_wkt still gives the full
    // system.
    if (srs != nullptr && srs->IsGeographic()) {
        h.proj = PROJECTION_LL;
    } else if (int zone = srs != nullptr ? srs->GetUTMZone(&north_hemisphere) : 0; zone != 0) {
        h.proj = PROJECTION_UTM;
        h.zone = north_hemisphere ? zone : -zone;
    } else {
        h.proj = PROJECTION_XY;
    }
    return g;
}

std::string RasterFile::crs_wkt() {
    const OGRSpatialReference *srs = ds_->GetSpatialRef();
    if (srs == nullptr)
        return "";
    char *wkt = nullptr;
    // The reference system is written as WKT2 over several lines, the form that import stores in
    // cell_misc/MAP/crs.
    const char *options[] = {"FORMAT=WKT2", "MULTILINE=YES", nullptr};
    if (srs->exportToWkt(&wkt, options) != OGRERR_NONE) {
        // Freed on failure as well, and CPLFree does nothing with a null pointer.
        CPLFree(wkt);
        return "";
    }
    std::string text = wkt;
    CPLFree(wkt);
    return text;
}

}  // namespace tovak::tool
