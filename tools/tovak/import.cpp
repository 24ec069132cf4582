// tovak import: one band of a raster file as a map of the current mapset.
#include <gdal_priv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "colors.hpp"
#include "commands.hpp"
#include "grid.hpp"
#include "metadata.hpp"

namespace tovak::tool {

namespace {

const char *import_usage =
    "usage: tovak import FILE MAP [--band N]\n"
    "\n"
    "Imports band N (default 1) of FILE, any raster that GDAL reads, as the\n"
    "raster map MAP of the current mapset, replacing a map of that name.\n"
    "Cell types: 8-, 16- and 32-bit integers become CELL, unsigned 32-bit\n"
    "integers DCELL, 32-bit floats FCELL and 64-bit floats DCELL; 64-bit\n"
    "integers and complex values are refused.  The band's nodata value, and\n"
    "NaN, become null; so does the CELL null value (-2147483648) in a 32-bit\n"
    "integer band.  The map's grid is the file's own, from its geotransform\n"
    "(a file whose first row is its southern one is turned north-up; a\n"
    "rotated grid is refused); reading the map through another window\n"
    "resamples it.  The file's reference system is kept as WKT in\n"
    "cell_misc/MAP/crs, and in cell_misc/MAP/metadata (key: value lines) the\n"
    "source file, band, cell type, nodata value, description and units.  A\n"
    "palette of an integer band becomes the map's colour table.\n";

// The map type a band becomes, or Failure.
RASTER_MAP_TYPE map_type_of(GDALDataType t, const std::string &file) {
    switch (t) {
    case GDT_Byte:
#if GDAL_VERSION_NUM >= 3070000
    case GDT_Int8:
#endif
    case GDT_UInt16:
    case GDT_Int16:
    case GDT_Int32:
        return CELL_TYPE;
    case GDT_UInt32:
    case GDT_Float64:
        return DCELL_TYPE;
    case GDT_Float32:
        return FCELL_TYPE;
    default:
        fail("%s: cells of type %s cannot be imported exactly (8-, 16- and 32-bit integers "
             "and 32- and 64-bit floats can)",
             file.c_str(), GDALGetDataTypeName(t));
    }
}

GDALDataType buffer_type(RASTER_MAP_TYPE t) {
    return t == CELL_TYPE ? GDT_Int32 : t == FCELL_TYPE ? GDT_Float32 : GDT_Float64;
}

// An 8-bit band marked signed (GDAL before 3.7 has no signed byte type of
// its own): the file's type name, and whether cells read as 0..255 must be
// brought back to -128..127.
bool signed_byte(GDALRasterBand &band) {
    const char *pt = band.GetMetadataItem("PIXELTYPE", "IMAGE_STRUCTURE");
    return band.GetRasterDataType() == GDT_Byte && pt != nullptr && std::string(pt) == "SIGNEDBYTE";
}

void sign_bytes(CELL *cells, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (cells[i] > 127)
            cells[i] -= 256;
}

// Cells equal to the nodata value become null.  The nodata value is
// compared in the map's own type, as the cells were converted.
template <class T>
void nulls_for_nodata(T *cells, std::size_t n, double nodata, RASTER_MAP_TYPE type) {
    const T nd = static_cast<T>(nodata);
    for (std::size_t i = 0; i < n; ++i)
        if (cells[i] == nd)
            G_set_null_value(&cells[i], 1, type);
}

// The nodata value as the band's type can hold it; absent when the
// value cannot be a cell of the band at all.
bool usable_nodata(GDALRasterBand &band, double &nodata) {
    int has = 0;
    nodata = band.GetNoDataValue(&has);
    if (!has || std::isnan(nodata))
        return false;  // NaN cells are null anyway
    GDALDataType t = band.GetRasterDataType();
    if (signed_byte(band))
        return nodata >= -128 && nodata <= 127 && nodata == std::trunc(nodata);
    if (GDALDataTypeIsInteger(t))
        return nodata == std::trunc(nodata) &&
               GDALAdjustValueToDataType(t, nodata, nullptr, nullptr) == nodata;
    return true;
}

void write_text_file(const std::string &path, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        fail("cannot write %s", path.c_str());
}

}  // namespace

void import_raster(const std::string &file, const std::string &map, const ImportOptions &opt) {
    check_map_name(map);
    RasterFile src(file);
    GDALDataset &ds = src.dataset();
    if (opt.band < 1 || opt.band > ds.GetRasterCount())
        fail("band %d does not exist in %s (it has %d)", opt.band, file.c_str(),
             ds.GetRasterCount());
    GDALRasterBand &band = *ds.GetRasterBand(opt.band);
    const GDALDataType file_type = band.GetRasterDataType();
    const RASTER_MAP_TYPE type = map_type_of(file_type, file);
    const Grid grid = src.grid();
    const Cell_head &head = grid.head;

    // The map takes the window at its opening: the file's own grid.
    G_set_window(&head);
    const Reason why;
    int fd = G_open_raster_new(map.c_str(), type);
    if (fd < 0)
        fail("cannot make raster map <%s>: %s", map.c_str(), why.text().c_str());

    double nodata = 0;
    const bool has_nodata = usable_nodata(band, nodata);
    const bool is_signed_byte = signed_byte(band);
    const std::size_t cols = static_cast<std::size_t>(head.cols);
    const std::size_t size = static_cast<std::size_t>(G_raster_size(type));
    // Rows are read in blocks of the file's own block height (at least 64
    // rows), so that a compressed file decodes each block once.
    int block_x = 0, block_y = 0;
    band.GetBlockSize(&block_x, &block_y);
    const int chunk = std::max(64, block_y);
    std::vector<unsigned char> buf(cols * size * static_cast<std::size_t>(chunk));
    Progress bar("import " + map, head.rows, opt.progress);
    for (int r0 = 0; r0 < head.rows; r0 += chunk) {
        const int n = std::min(chunk, head.rows - r0);
        // A south-up file is read from its last rows back.
        const int first = grid.south_up ? head.rows - r0 - n : r0;
        CPLErrorReset();
        if (band.RasterIO(GF_Read, 0, first, head.cols, n, buf.data(), head.cols, n,
                          buffer_type(type), 0, 0, nullptr) != CE_None) {
            G_close_cell(fd);  // never written whole: the old map stays
            fail("cannot read rows %d to %d of %s: %s", first, first + n - 1, file.c_str(),
                 gdal_reason().c_str());
        }
        const std::size_t cells = cols * static_cast<std::size_t>(n);
        if (is_signed_byte)
            sign_bytes(reinterpret_cast<CELL *>(buf.data()), cells);
        if (has_nodata) {
            if (type == CELL_TYPE)
                nulls_for_nodata(reinterpret_cast<CELL *>(buf.data()), cells, nodata, type);
            else if (type == FCELL_TYPE)
                nulls_for_nodata(reinterpret_cast<FCELL *>(buf.data()), cells, nodata, type);
            else
                nulls_for_nodata(reinterpret_cast<DCELL *>(buf.data()), cells, nodata, type);
        }
        for (int i = 0; i < n; ++i) {
            const int k = grid.south_up ? n - 1 - i : i;
            if (G_put_raster_row(fd, buf.data() + static_cast<std::size_t>(k) * cols * size, type) !=
                1) {
                std::string reason = why.text();
                G_close_cell(fd);
                fail("cannot write row %d of <%s>: %s", r0 + i, map.c_str(), reason.c_str());
            }
        }
        bar.advance_to(r0 + n);
    }
    bar.finish();
    if (G_close_cell(fd) != 1)
        fail("cannot store raster map <%s>: %s", map.c_str(), why.text().c_str());

    // What the map keeps of the file beside it.
    const std::string crs = src.crs_wkt();
    const std::string crs_path = misc_path(map, "crs");
    if (!crs.empty())
        write_text_file(crs_path, crs + "\n");
    else
        std::filesystem::remove(crs_path);
    // A palette becomes the map's colour table; an old table of a map of
    // that name goes, as it coloured other data.
    const GDALColorTable *palette = band.GetColorTable();
    if (palette != nullptr && type == CELL_TYPE)
        ColorTable::from_palette(*palette)->write(map);
    else
        G_remove_colr(map.c_str());
    Metadata meta;
    meta.set("source", std::filesystem::absolute(file).string());
    meta.set("band", std::to_string(opt.band));
    meta.set("datatype", is_signed_byte ? "Int8" : GDALGetDataTypeName(file_type));
    if (has_nodata)
        meta.set("nodata", format_number(nodata));
    meta.set("description", band.GetDescription());
    meta.set("units", band.GetUnitType());
    meta.write(misc_path(map, "metadata"));
}

int cmd_import(const Args &args) {
    if (wants_help(args)) {
        std::fputs(import_usage, stdout);
        return 0;
    }
    Args pos;
    ImportOptions opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--band" && i + 1 < args.size()) {
            char *end = nullptr;
            long b = std::strtol(args[++i].c_str(), &end, 10);
            if (*end != '\0' || end == args[i].c_str() || b < 1 || b > 65535)
                fail("--band needs a band number from 1, not '%s'", args[i].c_str());
            opt.band = static_cast<int>(b);
        } else if (args[i].rfind("--", 0) == 0) {
            fail("unknown option %s (tovak import --help)", args[i].c_str());
        } else {
            pos.push_back(args[i]);
        }
    }
    if (pos.size() != 2)
        fail("usage: tovak import FILE MAP [--band N]");
    import_raster(pos[0], pos[1], opt);
    std::printf("imported %s as <%s@%s>\n", pos[0].c_str(), pos[1].c_str(), G_mapset());
    return 0;
}

}  // namespace tovak::tool
