// tovak export: a map as a raster file that GDAL writes.
#include <gdal_priv.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "colors.hpp"
#include "commands.hpp"
#include "metadata.hpp"

namespace tovak::tool {

namespace {

const char *export_usage =
    "usage: tovak export MAP FILE [--format NAME]\n"
    "\n"
    "Writes the raster map MAP (searched in the current mapset, then\n"
    "PERMANENT, or MAP@MAPSET) on its own grid to FILE, in the GDAL format\n"
    "NAME: GTiff (the default, compressed with ZSTD and its predictor) or any\n"
    "other raster format that GDAL writes.  The file gets the map's\n"
    "geotransform, the reference system kept at import, and a nodata value for\n"
    "its null cells: the one kept at import, else -2147483648 for CELL and NaN\n"
    "for FCELL and DCELL.  A map imported from a file of another cell type\n"
    "(8- or 16-bit integers, unsigned 32-bit integers) is written in that type\n"
    "again when every value fits it, so a file comes back as it went in.  A\n"
    "CELL map with a colour table whose values are 0 to 65535 is written as 8-\n"
    "or 16-bit integers with the table as the file's palette, where the\n"
    "format has palettes.\n";

// The GDAL type that holds every cell of a map type unchanged: CELL as 32-bit integers, FCELL as
// 32-bit floats, DCELL as 64-bit floats. It is also the buffer type, since rows are read in the
// map's own type.
GDALDataType natural_type(RASTER_MAP_TYPE t) {
    return t == CELL_TYPE ? GDT_Int32 : t == FCELL_TYPE ? GDT_Float32 : GDT_Float64;
}

// Whether every value of the range, and the nodata value, are cells of
// type t.
bool fits(GDALDataType t, const Range &r, bool signed_byte) {
    // A float type takes any value, so only integer types are checked.
    if (!GDALDataTypeIsInteger(t))
        return true;
    // A single fractional value rules out every integer type.
    if (!r.integral)
        return false;
    // An all-null map has no value to check, so any integer type fits.
    if (!r.any)
        return true;
    // The limits of t come from clamping huge values to it: for UInt16, -1e300 becomes 0 and 1e300
    // becomes 65535. A Byte band marked signed has its own limits of -128..127, which GDAL's Byte
    // clamp would give as 0..255.
    double lo = signed_byte ? -128 : GDALAdjustValueToDataType(t, -1e300, nullptr, nullptr);
    double hi = signed_byte ? 127 : GDALAdjustValueToDataType(t, 1e300, nullptr, nullptr);
    return r.min >= lo && r.max <= hi;
}

// One value is treated as a range of itself, so a nodata value passes the same test as the cells.
// For example, 255 fits Byte, while 256 and 0.5 do not, and -1 fits only a signed byte.
bool value_fits(GDALDataType t, double v, bool signed_byte) {
    Range one;
    one.any = true;
    one.integral = v == std::trunc(v);
    one.min = one.max = v;
    return fits(t, one, signed_byte);
}

// What the file is written as.
struct Plan {
    GDALDataType type = GDT_Int32;
    bool signed_byte = false;  // an 8-bit signed band (Byte with PIXELTYPE=SIGNEDBYTE)
    bool has_nodata = false;
    double nodata = 0;
    bool palette = false;
    int palette_entries = 0;  // values 0..palette_entries-1 get a colour
};

// The steps run in order, and each depends on the type chosen before it: the natural type, then a
// narrowing to the kept type, then a switch to Byte or UInt16 for a palette, then the nodata
// value.
Plan plan_for(RASTER_MAP_TYPE map_type, const Metadata &meta, int fd, const ExportOptions &opt,
              const ColorTable *colors) {
    Plan p;
    p.type = natural_type(map_type);
    const std::string kept_type = meta.get("datatype");
    const std::string kept_nodata = meta.get("nodata");
    GDALDataType kept = GDT_Unknown;
    bool kept_signed = false;
    // Int8 is what import records for a Byte band marked SIGNEDBYTE, and it is written back as
    // Byte with signed_byte set.
    if (kept_type == "Int8") {
        kept = GDT_Byte;
        kept_signed = true;
    } else if (!kept_type.empty()) {
        kept = GDALGetDataTypeByName(kept_type.c_str());
    }
    // A CELL map may return to any integer type kept at import. Any other map may return only to
    // UInt32, the one integer type that import stores as DCELL.
    const bool narrower = kept != GDT_Unknown && kept != p.type && GDALDataTypeIsInteger(kept) &&
                          (map_type == CELL_TYPE || kept == GDT_UInt32);
    const bool want_palette = colors != nullptr && map_type == CELL_TYPE;
    // The range, only where the choice of type needs it: a pass over the
    // map that a plain export does without.
    Range r;
    if (narrower || want_palette)
        r = map_range(fd, opt.progress, "export: range");
    // When the values no longer fit, the natural type stays. For example, a map of 0..300 with
    // Byte kept is written as Int32.
    if (narrower && fits(kept, r, kept_signed)) {
        p.type = kept;
        p.signed_byte = kept_signed;
    }
    // A palette needs whole values in 0..65535, and an all-null map qualifies too.
    if (want_palette && r.integral && (!r.any || (r.min >= 0 && r.max <= 65535))) {
        p.palette = true;
        // An unsigned 8- or 16-bit type already chosen is kept. Any other type becomes Byte when
        // the maximum is at most 255, else UInt16; for example, a maximum of 300 with Int16 kept
        // gives UInt16.
        if (!(p.type == GDT_Byte && !p.signed_byte) && p.type != GDT_UInt16)
            p.type = !r.any || r.max <= 255 ? GDT_Byte : GDT_UInt16;
        p.signed_byte = false;
        // Entries run from 0 to the maximum, so a maximum of 300 gives 301 entries, and an
        // all-null map gets one entry.
        p.palette_entries = r.any ? static_cast<int>(r.max) + 1 : 1;
    }
    if (!kept_nodata.empty()) {
        char *end = nullptr;
        double v = std::strtod(kept_nodata.c_str(), &end);
        // The kept value is used only when the whole string is a number that is also a cell of the
        // final type. For example, a kept -1 is dropped after a switch to Byte.
        if (*end == '\0' && value_fits(p.type, v, p.signed_byte)) {
            p.has_nodata = true;
            p.nodata = v;
        }
    }
    // With no usable kept value, a default is chosen by type: the CELL null value for Int32 and
    // NaN for floats.
    if (!p.has_nodata) {
        p.has_nodata = true;
        if (p.type == GDT_Int32)
            p.nodata = INT_MIN;
        else if (p.type == GDT_Float32 || p.type == GDT_Float64)
            p.nodata = std::numeric_limits<double>::quiet_NaN();
        else if (r.nulls == 0 && (narrower || want_palette))
            p.has_nodata = false;  // a narrow type without nulls needs none
        else {
            // Nulls, but no value of the narrow type to mark them: back to
            // the map's own type.
            p.type = natural_type(map_type);
            // Back on the natural type, the signed byte and palette chosen for the narrow type no
            // longer apply.
            p.signed_byte = false;
            p.palette = false;
            p.nodata = map_type == CELL_TYPE ? INT_MIN : std::numeric_limits<double>::quiet_NaN();
        }
    }
    return p;
}

// Returns the whole file as bytes; a missing file gives "", which export_raster takes as no
// reference system.
std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Null cells get the nodata value (for floats the one quiet NaN that
// GDAL writes, rather than the store's all-ones NaN).
template <class T>
void mark_nulls(T *cells, std::size_t n, double nodata, RASTER_MAP_TYPE type) {
    // The cast is made in the map's cell type, before GDAL converts the buffer to the file's type.
    // For example, a kept nodata of 255 becomes CELL 255 here and Byte 255 in the file.
    const T nd = static_cast<T>(nodata);
    for (std::size_t i = 0; i < n; ++i)
        if (G_is_null_value(&cells[i], type))
            cells[i] = nd;
}

// Lets a Dataset close through GDALClose, which also flushes it, when the Dataset goes out of
// scope, including when a Failure is thrown.
struct DatasetCloser {
    void operator()(GDALDataset *ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// Closes ds, which writes what is left of it: false when GDAL reported a
// failure on the way.
bool close_checked(GDALDataset *ds) {
    // Cleared first so that only a failure during this close is reported.
    CPLErrorReset();
    GDALClose(ds);
    return CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
}

}  // namespace

void export_raster(const std::string &name, const std::string &file, const ExportOptions &opt) {
    gdal_init();
    const FoundMap found = find_map(name);
    const std::string &map = found.name;
    const std::string &mapset = found.mapset;
    const Cell_head head = read_map_header(map, mapset);
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(opt.format.c_str());
    // A format that exists but handles only vectors is refused here.
    if (driver == nullptr || !driver->GetMetadataItem(GDAL_DCAP_RASTER))
        fail("GDAL has no raster format named %s", opt.format.c_str());
    // A driver without Create is written through CreateCopy from an in-memory dataset once all
    // rows are in.
    const bool can_create = driver->GetMetadataItem(GDAL_DCAP_CREATE) != nullptr;
    if (!can_create && driver->GetMetadataItem(GDAL_DCAP_CREATECOPY) == nullptr)
        fail("GDAL cannot write the format %s", opt.format.c_str());

    // The map is read on its own grid.
    G_set_window(&head);
    // The window set just above makes each row read come back on the map's own grid rather than
    // resampled.
    const OpenedMap opened(map, mapset);
    const int fd = opened.fd();
    // Taken after the open, so a failed row read reports only a reason recorded since then.
    const Reason why;
    const RASTER_MAP_TYPE type = G_get_raster_map_type(fd);

    Metadata meta;
    Metadata::read(misc_path(map, "metadata", mapset), meta);
    // A null table keeps plan_for from choosing a palette.
    std::unique_ptr<ColorTable> colors = ColorTable::read(map, mapset);
    const Plan plan = plan_for(type, meta, fd, opt, colors.get());

    CPLStringList options;
    if (opt.format == "GTiff") {
        options.SetNameValue("COMPRESS", "ZSTD");
        // Predictor 2 is horizontal differencing for integers, and 3 is the floating-point
        // predictor.
        options.SetNameValue("PREDICTOR", GDALDataTypeIsInteger(plan.type) ? "2" : "3");
        options.SetNameValue("BIGTIFF", "IF_SAFER");
    }
    // Set for every format, not only GTiff, whenever the plan chose a signed byte.
    if (plan.signed_byte)
        options.SetNameValue("PIXELTYPE", "SIGNEDBYTE");
    CPLErrorReset();
    // For the CreateCopy path, a MEM dataset of the same size and type takes the rows first.
    Dataset ds(can_create
                   ? driver->Create(file.c_str(), head.cols, head.rows, 1, plan.type, options.List())
                   : GetGDALDriverManager()->GetDriverByName("MEM")->Create("", head.cols, head.rows,
                                                                            1, plan.type, nullptr));
    if (!ds)
        fail("cannot create %s: %s", file.c_str(), gdal_reason().c_str());
    // The geotransform is north-up, with its origin at the north-west corner and a negative row
    // step. For example, west 500000, north 4200000 and 30 m cells give {500000, 30, 0, 4200000,
    // 0, -30}.
    double gt[6] = {head.west, head.ew_res, 0, head.north, 0, -head.ns_res};
    ds->SetGeoTransform(gt);
    const std::string crs = read_text(misc_path(map, "crs", mapset));
    // An empty or missing crs file leaves the file without a reference system.
    if (!crs.empty())
        ds->SetProjection(crs.c_str());
    GDALRasterBand &band = *ds->GetRasterBand(1);
    if (plan.has_nodata)
        band.SetNoDataValue(plan.nodata);
    if (!meta.get("description").empty())
        band.SetDescription(meta.get("description").c_str());
    if (!meta.get("units").empty())
        band.SetUnitType(meta.get("units").c_str());
    // colors is never null here, because plan_for sets palette only when a table was passed.
    if (plan.palette)
        colors->to_palette(band, plan.palette_entries);

    const std::size_t cols = static_cast<std::size_t>(head.cols);
    const std::size_t size = static_cast<std::size_t>(G_raster_size(type));
    int block_x = 0, block_y = 0;
    band.GetBlockSize(&block_x, &block_y);
    // Each RasterIO call covers at least 64 rows, or the file's block height when that is taller.
    const int chunk = std::max(64, block_y);
    // The buffer is sized in the map's cell size, because GDAL converts to plan.type while
    // writing. For example, 1000 columns of CELL in chunks of 64 rows take 256000 bytes plus one
    // spare cell.
    std::vector<unsigned char> buf(cols * size * static_cast<std::size_t>(chunk) + size);
    Progress bar("export " + map, head.rows, opt.progress);
    bool ok = true;
    std::string reason;
    for (int r0 = 0; r0 < head.rows && ok; r0 += chunk) {
        // The last chunk holds only the rows left, so 1000 rows in chunks of 64 end with 40.
        const int n = std::min(chunk, head.rows - r0);
        for (int i = 0; i < n && ok; ++i)
            if (G_get_raster_row(fd, buf.data() + static_cast<std::size_t>(i) * cols * size, r0 + i,
                                 type) < 0) {
                ok = false;
                reason = "row " + std::to_string(r0 + i) + " of <" + map + "@" + mapset +
                         "> cannot be read: " + why.text();
            }
        if (!ok)
            break;
        const std::size_t cells = cols * static_cast<std::size_t>(n);
        // A plan without nodata exists only for a map with no nulls, so skipping this step leaves
        // nothing unmarked.
        if (plan.has_nodata) {
            if (type == CELL_TYPE)
                mark_nulls(reinterpret_cast<CELL *>(buf.data()), cells, plan.nodata, type);
            else if (type == FCELL_TYPE)
                mark_nulls(reinterpret_cast<FCELL *>(buf.data()), cells, plan.nodata, type);
            else
                mark_nulls(reinterpret_cast<DCELL *>(buf.data()), cells, plan.nodata, type);
        }
        // The buffer is described to GDAL in the map's type, and GDAL converts each cell to
        // plan.type.
        GDALDataType buf_type = natural_type(type);
        // signed_byte is set only for a CELL map, so the buffer holds CELLs. The mask keeps the
        // low byte, so -1 is given as 255, and import's sign_bytes turns it back into -1.
        if (plan.signed_byte) {
            // GDAL before 3.7 writes a signed byte from the bytes given:
            // cells -128..-1 go in as 128..255.
            auto *c = reinterpret_cast<CELL *>(buf.data());
            for (std::size_t k = 0; k < cells; ++k)
                c[k] &= 0xff;
        }
        CPLErrorReset();
        // Any GDAL error here makes ok false, which ends the loop with GDAL's reason.
        ok = band.RasterIO(GF_Write, 0, r0, head.cols, n, buf.data(), head.cols, n, buf_type, 0, 0,
                           nullptr) == CE_None;
        if (!ok)
            reason = gdal_reason();
        bar.advance_to(r0 + n);
    }
    bar.finish();
    if (ok && !can_create) {
        // With strict set to FALSE, a format that cannot hold everything in the MEM dataset writes
        // what it can instead of failing.
        Dataset copy(driver->CreateCopy(file.c_str(), ds.get(), FALSE, nullptr, nullptr, nullptr));
        // The copy's close is checked, since that is when the copy may write.
        ok = copy != nullptr && close_checked(copy.release());
        if (!ok)
            reason = gdal_reason();
    }
    if (ok) {
        // Closing flushes the remaining blocks, so a failure to close is a failure of the write.
        ok = close_checked(ds.release());
        if (!ok)
            reason = gdal_reason();
    }
    if (!ok) {
        // Closes a dataset still open after a failed write, before its file is removed. remove
        // with an error code does not throw, so the Failure below is the one reported.
        ds.reset();
        std::error_code ec;
        std::filesystem::remove(file, ec);  // never a half-written file
        fail("cannot write %s: %s", file.c_str(), reason.c_str());
    }
}

int cmd_export(const Args &args) {
    if (wants_help(args)) {
        std::fputs(export_usage, stdout);
        return 0;
    }
    Args pos;
    ExportOptions opt;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A --format given as the last argument has no value, so it falls through to the
        // unknown-option failure.
        if (args[i] == "--format" && i + 1 < args.size())
            opt.format = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            fail("unknown option %s (tovak export --help)", args[i].c_str());
        else
            pos.push_back(args[i]);
    }
    if (pos.size() != 2)
        fail("usage: tovak export MAP FILE [--format NAME]");
    export_raster(pos[0], pos[1], opt);
    // Reached only when export_raster returned without a Failure.
    std::printf("exported <%s> as %s\n", pos[0].c_str(), pos[1].c_str());
    return 0;
}

}  // namespace tovak::tool
