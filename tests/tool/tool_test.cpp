// The tovak command, run as a program on files that the tests make with
// GDAL: round trips exact to the bit for every cell type, the EGM96 geoid
// grid, every error path with its one-line reason, and the progress bar.
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "G.h"
#include "gis.h"
#include "subprocess.hpp"
#include "testdb.hpp"

namespace {

using tovak::testing::Outcome;

// The geoid test skips when this grid is not installed.
const char *const geoid_file = "/usr/share/proj/egm96_15.gtx";

// The deleter lets a Dataset close its GDAL handle on every way out of a test, including a failed
// ASSERT.
struct DatasetCloser {
    void operator()(GDALDataset *ds) const { GDALClose(ds); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// The result is empty when GDAL cannot open the path, which is why callers check it with
// ASSERT_TRUE.
Dataset open_file(const std::string &path) {
    return Dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
}

// The raw bytes of band 1, in its own type.
std::vector<unsigned char> band_bytes(GDALDataset &ds) {
    GDALRasterBand *b = ds.GetRasterBand(1);
    // The size in bytes of one cell in the band's own type, so a 4 x 3 Int16 band needs 24 bytes.
    const int size = GDALGetDataTypeSizeBytes(b->GetRasterDataType());
    std::vector<unsigned char> bytes(static_cast<std::size_t>(ds.GetRasterXSize()) *
                                     static_cast<std::size_t>(ds.GetRasterYSize()) *
                                     static_cast<std::size_t>(size));
    // The band is read in its stored type with packed spacing, so no value is converted and
    // comparing two results compares bit patterns, NaN and -0.0 included.
    EXPECT_EQ(b->RasterIO(GF_Read, 0, 0, ds.GetRasterXSize(), ds.GetRasterYSize(), bytes.data(),
                          ds.GetRasterXSize(), ds.GetRasterYSize(), b->GetRasterDataType(), 0, 0,
                          nullptr),
              CE_None);
    return bytes;
}

std::string shortest(double v) {
    char buf[64];
    // to_chars with no precision writes the shortest text that reads back to the same double, and
    // 64 bytes is more than any such text needs.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        GDALAllRegister();
        char tmpl[] = "/tmp/tovak-tool-XXXXXX";
        // mkdtemp fills in the X's in tmpl, so each test gets a directory of its own; db_ is
        // created only later, by "location create".
        dir_ = ::mkdtemp(tmpl);
        db_ = dir_ + "/db";
    }
    void TearDown() override {
        // Errors are ignored so that cleanup never fails a test. forget_database undoes
        // use_database, so the next test starts with no database current in the library.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        tovak::testing::forget_database();
    }

    std::string file(const std::string &name) const { return dir_ + "/" + name; }

    // Runs tovak with args in location `loc`, mapset PERMANENT.
    Outcome tovak(const std::vector<std::string> &args, const std::string &loc = "here") const {
        return tovak::testing::run_child([&] { return run(args, loc); });
    }
    Outcome tovak_on_terminal(const std::vector<std::string> &args,
                              const std::string &loc = "here") const {
        // The progress-bar test expects the bar in out only when the command runs this way.
        return tovak::testing::run_on_pty([&] { return run(args, loc); });
    }

    // A location "here" made by tovak from a file, as a user would.
    void make_location_from(const std::string &path) {
        // The location takes its grid from the file; the geoid test depends on that when it checks
        // the window's rows and columns.
        Outcome o = tovak({"location", "create", "here", "--from", path});
        // A failed ASSERT here returns only from this helper, not from the calling test, whose
        // next steps then fail on their own.
        ASSERT_EQ(o.status, 0) << o.err;
    }

    // The library in this process, in location "here", mapset PERMANENT.
    void use_database() const {
        // These are set through the library's own G_setenv, and window_set is cleared so that no
        // window from an earlier test or location is used.
        G_setenv("GISDBASE", db_.c_str());
        G_setenv("LOCATION_NAME", "here");
        G_setenv("MAPSET", "PERMANENT");
        G__.window_set = 0;
    }

    std::string dir_, db_;

private:
    int run(const std::vector<std::string> &args, const std::string &loc) const {
        // setenv changes the real process environment that the started tovak sees, and the mapset
        // is always PERMANENT.
        setenv("GISDBASE", db_.c_str(), 1);
        setenv("LOCATION_NAME", loc.c_str(), 1);
        setenv("MAPSET", "PERMANENT", 1);
        // argv[0] is "tovak", which is the word the failure test expects at the start of every
        // error line.
        std::vector<std::string> argv{"tovak"};
        argv.insert(argv.end(), args.begin(), args.end());
        return tovak::testing::exec(TOVAK_TOOL_PATH, argv);
    }
};

// A small file of one band: values (row by row) of `type`, with a
// geotransform, a reference system and a nodata value when given.
struct TestFile {
    GDALDataType type;
    // When set, a GDT_Byte file is written with PIXELTYPE=SIGNEDBYTE and each value is stored as a
    // signed char.
    bool signed_byte = false;
    // Values are given as doubles and converted to type when written; with cols = 4, twelve values
    // make 3 rows.
    std::vector<double> values;
    bool has_nodata = false;
    double nodata = 0;
    // The default is north-up: the origin is at 500000 east and 4100000 north, with cells 30 wide
    // and a negative step in y.
    double gt[6] = {500000, 30, 0, 4100000, 0, -30};
    int cols = 4;
};

std::vector<unsigned char> raw_cells(const TestFile &s) {
    const int size = GDALGetDataTypeSizeBytes(s.type);
    std::vector<unsigned char> raw(s.values.size() * static_cast<std::size_t>(size));
    if (s.signed_byte) {
        // Each double is cast to signed char and then its bits are kept, so -128 becomes 0x80 and
        // -1 becomes 0xFF.
        for (std::size_t i = 0; i < s.values.size(); ++i)
            raw[i] = static_cast<unsigned char>(static_cast<signed char>(s.values[i]));
    } else {
        // GDALCopyWords64 reads doubles at an 8-byte stride and writes them in s.type, packed at
        // that type's size.
        GDALCopyWords64(s.values.data(), GDT_Float64, 8, raw.data(), s.type, size,
                        static_cast<GPtrDiff_t>(s.values.size()));
    }
    return raw;
}

void make_file(const std::string &path, const TestFile &s, const char *epsg = "EPSG:32633") {
    GDALDriver *gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    CPLStringList options;
    if (s.signed_byte)
        options.SetNameValue("PIXELTYPE", "SIGNEDBYTE");
    // Integer division, so values.size() must be a multiple of cols: 8 values at 4 columns give 2
    // rows.
    const int rows = static_cast<int>(s.values.size()) / s.cols;
    Dataset ds(gtiff->Create(path.c_str(), s.cols, rows, 1, s.type, options.List()));
    ASSERT_TRUE(ds);
    // const_cast is used because SetGeoTransform takes a non-const pointer; gt itself is not
    // changed.
    ds->SetGeoTransform(const_cast<double *>(s.gt));
    // A null epsg leaves the file with no reference system, as in the south-up, region and palette
    // tests.
    if (epsg) {
        OGRSpatialReference srs;
        srs.SetFromUserInput(epsg);
        ds->SetSpatialRef(&srs);
    }
    GDALRasterBand *b = ds->GetRasterBand(1);
    if (s.has_nodata)
        b->SetNoDataValue(s.nodata);
    // A fixed description and unit let the round-trip test check that both survive.
    b->SetDescription("test band");
    b->SetUnitType("m");
    std::vector<unsigned char> raw = raw_cells(s);
    ASSERT_EQ(b->RasterIO(GF_Write, 0, 0, s.cols, rows, raw.data(), s.cols, rows, s.type, 0, 0,
                          nullptr),
              CE_None);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct TypeCase {
    const char *name;
    TestFile made;
    // The type the imported map must have: the integer types up to Int32 give CELL, UInt32 gives
    // DCELL, and Float32 gives FCELL.
    RASTER_MAP_TYPE map_type;
};

std::vector<TypeCase> type_cases() {
    // Each TestFile is filled in field order: type, signed_byte, values, has_nodata, nodata. The
    // other fields keep their defaults, so all cases share one grid and one reference system.
    return {
        {"Byte",
         {GDT_Byte, false, {0, 1, 2, 127, 128, 254, 255, 9, 255, 11, 12, 13}, true, 255},
         CELL_TYPE},
        {"Int8",
         {GDT_Byte, true, {-128, -1, 0, 1, 127, -5, -128, 7, 8, 9, 10, 11}, true, -128},
         CELL_TYPE},
        {"UInt16",
         {GDT_UInt16, false, {0, 1, 65535, 65534, 300, 0, 6, 7, 8, 9, 10, 11}, true, 0},
         CELL_TYPE},
        {"Int16",
         {GDT_Int16, false, {-32768, 32767, -1, 0, 1, -32768, 6, 7, 8, 9, 10, 11}, true, -32768},
         CELL_TYPE},
        {"Int32",
         {GDT_Int32,
          false,
          {-2147483647, 2147483647, 0, -1, -9999, 5, 6, 7, 8, 9, 10, 11},
          true,
          -9999},
         CELL_TYPE},
        {"Int32 without nodata",
         {GDT_Int32, false, {-2147483647, 2147483647, 0, -1, 4, 5, 6, 7, 8, 9, 10, 11}},
         CELL_TYPE},
        {"UInt32",
         {GDT_UInt32,
          false,
          {0, 4294967295.0, 4294967294.0, 1, 2147483648.0, 5, 6, 7, 8, 9, 10, 4294967295.0},
          true,
          4294967295.0},
         DCELL_TYPE},
        {"Float32",
         {GDT_Float32,
          false,
          {-3.4e38, 3.4e38, 1e-45, -0.0, 0.1, -9999, inf, -inf, 1.17549435e-38, 9, 10, 11},
          true,
          -9999},
         FCELL_TYPE},
        {"Float64",
         {GDT_Float64,
          false,
          {1e308, -1e308, 5e-324, -0.0, M_PI, -1e30, inf, 7, 8, 9, 10, -1e30},
          true,
          -1e30},
         DCELL_TYPE},
        {"Float64, NaN nodata",
         {GDT_Float64, false, {1, 2, 3, nan, 5, 6, 7, 8, nan, 10, 11, 12}, true, nan},
         DCELL_TYPE},
    };
}

TEST_F(Tool, RoundTripsAreExactToTheBitForEveryType) {
    for (const TypeCase &c : type_cases()) {
        SCOPED_TRACE(c.name);
        const std::string in = file("in.tif"), out = file("out.tif");
        make_file(in, c.made);
        // The location is made once, from the first case's file; every later case has the same
        // grid and EPSG code, so it fits the same location, and each case imports again under the
        // same map name.
        if (!std::filesystem::exists(db_ + "/here"))
            make_location_from(in);
        Outcome o = tovak({"import", in, "m"});
        ASSERT_EQ(o.status, 0) << o.err;

        // The map: nodata cells are null, every other cell its value.
        use_database();
        int fd = G_open_cell_old("m", "");
        ASSERT_GE(fd, 0);
        EXPECT_EQ(G_get_raster_map_type(fd), c.map_type);
        std::vector<DCELL> row(static_cast<std::size_t>(G_window_cols()) + 1);
        for (int r = 0; r < 3; ++r) {
            ASSERT_EQ(G_get_raster_row(fd, row.data(), r, DCELL_TYPE), 1);
            for (int col = 0; col < 4; ++col) {
                // There are 4 columns and 3 rows, so cell (r, col) is value r*4 + col of the file.
                double want = c.made.values[static_cast<std::size_t>(r * 4 + col)];
                // want == nodata is never true for NaN, so isnan is what marks the NaN cells of
                // the NaN-nodata case.
                bool is_nodata = c.made.has_nodata && (want == c.made.nodata || std::isnan(want));
                if (is_nodata)
                    EXPECT_TRUE(G_is_null_value(&row[static_cast<std::size_t>(col)], DCELL_TYPE))
                        << r << "," << col;
                else if (c.map_type == FCELL_TYPE)
                    EXPECT_EQ(row[static_cast<std::size_t>(col)], static_cast<float>(want))
                        << r << "," << col;
                else
                    EXPECT_EQ(row[static_cast<std::size_t>(col)], want) << r << "," << col;
            }
        }
        G_close_cell(fd);

        o = tovak({"export", "m", out});
        ASSERT_EQ(o.status, 0) << o.err;
        Dataset a = open_file(in), b = open_file(out);
        ASSERT_TRUE(a && b);
        GDALRasterBand *ba = a->GetRasterBand(1), *bb = b->GetRasterBand(1);
        // The export must keep the file's exact type, and a signed byte file must come back marked
        // SIGNEDBYTE.
        EXPECT_EQ(bb->GetRasterDataType(), ba->GetRasterDataType());
        const char *pt = bb->GetMetadataItem("PIXELTYPE", "IMAGE_STRUCTURE");
        EXPECT_EQ(pt != nullptr && std::string(pt) == "SIGNEDBYTE", c.made.signed_byte);
        // Because the bytes are equal, nodata cells must also be written back as the exact nodata
        // bits.
        EXPECT_EQ(band_bytes(*b), band_bytes(*a));
        int has_a = 0, has_b = 0;
        double nd_a = ba->GetNoDataValue(&has_a), nd_b = bb->GetNoDataValue(&has_b);
        if (c.made.has_nodata) {
            EXPECT_TRUE(has_b);
            // NaN never equals NaN, so two NaN nodata values count as equal here.
            EXPECT_TRUE(nd_a == nd_b || (std::isnan(nd_a) && std::isnan(nd_b)))
                << nd_a << " " << nd_b;
        }
        double ga[6], gb[6];
        a->GetGeoTransform(ga);
        b->GetGeoTransform(gb);
        // memcmp compares the six doubles bit for bit, which is stricter than ==; for example -0.0
        // and 0.0 would differ.
        EXPECT_EQ(std::memcmp(ga, gb, sizeof ga), 0);
        ASSERT_TRUE(b->GetSpatialRef());
        EXPECT_TRUE(b->GetSpatialRef()->IsSame(a->GetSpatialRef()));
        EXPECT_STREQ(bb->GetDescription(), "test band");
        EXPECT_STREQ(bb->GetUnitType(), "m");
        const char *compression = b->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE");
        // A missing COMPRESSION item is turned into "" so that EXPECT_STREQ fails with a message
        // instead of being given null.
        EXPECT_STREQ(compression ? compression : "", "ZSTD");
    }
}

TEST_F(Tool, ASouthUpFileBecomesANorthUpMap) {
    TestFile s{GDT_Int16, false, {1, 2, 3, 4, 5, 6, 7, 8}};
    // With a y step of +10 from 100 and 2 rows, the file covers 100 to 120 north, and its row 0 is
    // the southern one.
    const double gt[6] = {0, 10, 0, 100, 0, 10};  // row 0 is the southern row
    std::memcpy(s.gt, gt, sizeof gt);
    make_file(file("up.tif"), s, nullptr);
    make_location_from(file("up.tif"));
    ASSERT_EQ(tovak({"import", file("up.tif"), "m"}).status, 0);
    use_database();
    Cell_head w{};
    ASSERT_EQ(G_get_window(&w), 1);
    EXPECT_EQ(w.north, 120);
    EXPECT_EQ(w.south, 100);
    int fd = G_open_cell_old("m", "");
    ASSERT_GE(fd, 0);
    std::vector<CELL> row(5);
    // Map row 0 is the northern row, so it must hold the file's row 1, which is values 5 to 8.
    ASSERT_EQ(G_get_raster_row(fd, row.data(), 0, CELL_TYPE), 1);
    EXPECT_EQ(std::vector<CELL>(row.begin(), row.begin() + 4), (std::vector<CELL>{5, 6, 7, 8}));
    G_close_cell(fd);
}

TEST_F(Tool, AFileOffTheRegionKeepsItsOwnGridAndTheWindowResamplesIt) {
    // The region: 0..100 by 0..100 in cells of 50; the file: 4 x 2 cells of
    // 25 over 0..100 east and 50..100 north.
    ASSERT_EQ(tovak({"location", "create", "here", "--region", "n=100", "s=0", "e=100", "w=0",
                     "res=50"})
                  .status,
              0);
    TestFile s{GDT_Int16, false, {1, 2, 3, 4, 5, 6, 7, 8}};
    const double gt[6] = {0, 25, 0, 100, 0, -25};
    std::memcpy(s.gt, gt, sizeof gt);
    make_file(file("small.tif"), s, nullptr);
    // The region file is read before the import so the test can show that importing leaves it
    // untouched.
    const std::string wind_before = tovak::testing::TestDb::slurp(db_ + "/here/PERMANENT/WIND");
    ASSERT_EQ(tovak({"import", file("small.tif"), "m"}).status, 0);
    EXPECT_EQ(tovak::testing::TestDb::slurp(db_ + "/here/PERMANENT/WIND"), wind_before);
    const std::string head = tovak::testing::TestDb::slurp(db_ + "/here/PERMANENT/cellhd/m");
    // The map's header keeps the file's own grid: 2 rows of 25 from 100 down to 50, and 4 columns
    // of 25.
    EXPECT_NE(head.find("south:      50\n"), std::string::npos) << head;
    EXPECT_NE(head.find("cols:       4\n"), std::string::npos) << head;
    EXPECT_NE(head.find("e-w resol:  25\n"), std::string::npos) << head;

    use_database();
    int fd = G_open_cell_old("m", "");
    ASSERT_GE(fd, 0);
    std::vector<CELL> row(3);
    ASSERT_EQ(G_get_raster_row(fd, row.data(), 0, CELL_TYPE),
              1);          // centres at 25 and 75 east, 75 north:
    EXPECT_EQ(row[0], 6);  // the file's cells whose west and north edges they lie on
    // North 75 is where file row 1 begins, and east 75 is where column 3 begins, so this cell is
    // value 1*4+3+1 = 8; in the same way, east 25 gives 1*4+1+1 = 6.
    EXPECT_EQ(row[1], 8);
    ASSERT_EQ(G_get_raster_row(fd, row.data(), 1, CELL_TYPE), 1);  // 25 north: outside the file
    EXPECT_TRUE(G_is_null_value(&row[0], CELL_TYPE));
    G_close_cell(fd);
}

TEST_F(Tool, TheGeoidGridGoesInAndOutUnchanged) {
    if (!std::filesystem::exists(geoid_file))
        GTEST_SKIP() << geoid_file << " is missing (apt-get install proj-data)";
    make_location_from(geoid_file);
    ASSERT_EQ(tovak({"import", geoid_file, "geoid"}).status, 0);

    Dataset src = open_file(geoid_file);
    ASSERT_TRUE(src);
    // The map's rows are compared below against these bytes at 4 bytes per cell, as FCELL floats.
    const std::vector<unsigned char> want = band_bytes(*src);
    const int cols = src->GetRasterXSize(), rows = src->GetRasterYSize();

    // Every cell of the map is GDAL's, read on the location's own grid.
    use_database();
    EXPECT_EQ(G_projection(), PROJECTION_LL);
    ASSERT_EQ(G_window_cols(), cols);
    ASSERT_EQ(G_window_rows(), rows);
    int fd = G_open_cell_old("geoid", "");
    ASSERT_GE(fd, 0);
    std::vector<FCELL> row(static_cast<std::size_t>(cols) + 1);
    // The test counts the rows that differ, so that a bad map gives one failure instead of one for
    // each row.
    int differing = 0;
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(G_get_raster_row(fd, row.data(), r, FCELL_TYPE), 1);
        differing += std::memcmp(row.data(), want.data() + static_cast<std::size_t>(r) * cols * 4,
                                 static_cast<std::size_t>(cols) * 4) != 0;
    }
    G_close_cell(fd);
    EXPECT_EQ(differing, 0);

    Outcome o = tovak({"export", "geoid", file("geoid.tif")});
    ASSERT_EQ(o.status, 0) << o.err;
    Dataset back = open_file(file("geoid.tif"));
    ASSERT_TRUE(back);
    EXPECT_EQ(band_bytes(*back), want);

    double minmax[2];
    // FALSE asks for the exact minimum and maximum, not an estimate.
    ASSERT_EQ(src->GetRasterBand(1)->ComputeRasterMinMax(FALSE, minmax), CE_None);
    o = tovak({"info", "geoid"});
    ASSERT_EQ(o.status, 0) << o.err;
    // Each bound is rounded to float, as the FCELL map holds it, and then printed in its shortest
    // form.
    EXPECT_NE(o.out.find("range:       " + shortest(static_cast<float>(minmax[0])) + " to " +
                         shortest(static_cast<float>(minmax[1])) + "\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("type:        FCELL\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("compression: zstd\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("crs:         WGS 84\n"), std::string::npos) << o.out;

    o = tovak({"render", "geoid", file("geoid.png")});
    ASSERT_EQ(o.status, 0) << o.err;
    Dataset png = open_file(file("geoid.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetRasterXSize(), cols);
    EXPECT_EQ(png->GetRasterYSize(), rows);
    // The PNG has one pixel per cell and four bands: red, green, blue and alpha.
    EXPECT_EQ(png->GetRasterCount(), 4);
}

TEST_F(Tool, RenderColorsThroughTheWindowWithNullsTransparent) {
    // There are 2 rows of 4 cells, 0 to 60 in steps of 10 followed by -1, and -1 is the nodata
    // value.
    TestFile s{GDT_Int16, false, {0, 10, 20, 30, 40, 50, 60, -1}, true, -1};
    make_file(file("r.tif"), s, nullptr);
    make_location_from(file("r.tif"));
    ASSERT_EQ(tovak({"import", file("r.tif"), "m"}).status, 0);
    // These rules, like the grey ramp, map 0 to black and 60 to white; the nv rule gives a colour
    // for nulls, but the null pixel must still have alpha 0.
    tovak::testing::TestDb::write(file("rules.txt"), "0 black\n60 white\nnv red\n");
    struct Case {
        std::vector<std::string> extra;
        unsigned char first[3], last_valid[3];
    } cases[] = {
        {{"--ramp", "grey"}, {0, 0, 0}, {255, 255, 255}},
        {{"--rules", file("rules.txt")}, {0, 0, 0}, {255, 255, 255}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra[0]);
        std::vector<std::string> args{"render", "m", file("m.png")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Outcome o = tovak(args);
        ASSERT_EQ(o.status, 0) << o.err;
        Dataset png = open_file(file("m.png"));
        ASSERT_TRUE(png);
        ASSERT_EQ(png->GetRasterCount(), 4);
        unsigned char px[8][4];
        int bands[] = {1, 2, 3, 4};
        // With a pixel stride of 4, a line stride of 16 and a band stride of 1, px[i][k] is band
        // k+1 of cell i = row*4 + col, so cell 6 holds 60 and cell 7 is the null.
        ASSERT_EQ(png->RasterIO(GF_Read, 0, 0, 4, 2, px, 4, 2, GDT_Byte, 4, bands, 4, 16, 1,
                                nullptr),
                  CE_None);
        EXPECT_EQ(px[0][0], c.first[0]);
        EXPECT_EQ(px[6][0], c.last_valid[0]);
        EXPECT_EQ(px[6][3], 255);
        EXPECT_EQ(px[7][3], 0);  // the null cell is transparent
    }
}

TEST_F(Tool, APaletteGoesInAsTheColorTableAndComesBackOut) {
    TestFile s{GDT_Byte, false, {0, 1, 2, 3, 3, 2, 1, 0}};
    make_file(file("p.tif"), s, nullptr);
    {
        Dataset ds(GDALDataset::Open(file("p.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_UPDATE));
        ASSERT_TRUE(ds);
        GDALColorTable palette;
        const short colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
        for (int i = 0; i < 4; ++i) {
            GDALColorEntry e{colors[i][0], colors[i][1], colors[i][2], 255};
            palette.SetColorEntry(i, &e);
        }
        ds->GetRasterBand(1)->SetColorTable(&palette);
    }
    make_location_from(file("p.tif"));
    ASSERT_EQ(tovak({"import", file("p.tif"), "m"}).status, 0);
    Outcome o = tovak({"info", "m"});
    EXPECT_NE(o.out.find("colours:     a table"), std::string::npos) << o.out;
    ASSERT_EQ(tovak({"export", "m", file("back.tif")}).status, 0);
    Dataset back = open_file(file("back.tif"));
    ASSERT_TRUE(back);
    GDALRasterBand *b = back->GetRasterBand(1);
    EXPECT_EQ(b->GetRasterDataType(), GDT_Byte);
    ASSERT_TRUE(b->GetColorTable());
    const GDALColorEntry *e = b->GetColorTable()->GetColorEntry(3);
    ASSERT_TRUE(e);
    // Entry 3 is the last colour set, {10, 20, 30}, so it shows that the whole table was carried
    // through.
    EXPECT_EQ(e->c1, 10);
    EXPECT_EQ(e->c2, 20);
    EXPECT_EQ(e->c3, 30);
    Dataset in = open_file(file("p.tif"));
    EXPECT_EQ(band_bytes(*back), band_bytes(*in));
}

TEST_F(Tool, LocationsAndMapsetsFromARegion) {
    struct Case {
        std::vector<std::string> args;
        const char *proj_line;
        const char *rows_line;
    } cases[] = {
        {{"--region", "n=100", "s=0", "e=300", "w=0", "res=10"},
         "proj:       0\n",
         "rows:       10\n"},
        {{"--region", "n=50", "s=40", "e=10", "w=0", "res=0.5", "--latlon"},
         "proj:       3\n",
         "rows:       20\n"},
    };
    int i = 0;
    for (const Case &c : cases) {
        const std::string loc = "loc" + std::to_string(i++);
        std::vector<std::string> args{"location", "create", loc};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome o = tovak(args);
        ASSERT_EQ(o.status, 0) << o.err;
        std::string wind = tovak::testing::TestDb::slurp(db_ + "/" + loc + "/PERMANENT/WIND");
        EXPECT_NE(wind.find(c.proj_line), std::string::npos) << wind;
        EXPECT_NE(wind.find(c.rows_line), std::string::npos) << wind;
        // The mapset goes into location loc, and its region must be a byte-for-byte copy of
        // PERMANENT's.
        o = tovak({"mapset", "create", "work"}, loc);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(tovak::testing::TestDb::slurp(db_ + "/" + loc + "/work/WIND"), wind);
    }
}

TEST_F(Tool, EveryFailureIsOneLineWithItsReason) {
    // A one-row file of 4 bytes; rotated differs only by a rotation term in its geotransform, and
    // int64 differs only by its cell type.
    make_file(file("one.tif"), {GDT_Byte, false, {1, 2, 3, 4}});
    TestFile rotated{GDT_Byte, false, {1, 2, 3, 4}};
    rotated.gt[2] = 0.5;
    make_file(file("rotated.tif"), rotated);
    TestFile wide{GDT_Int64, false, {1, 2, 3, 4}};
    make_file(file("int64.tif"), wide);
    tovak::testing::TestDb::write(file("bad.txt"), "0 reed\n");
    make_location_from(file("one.tif"));
    ASSERT_EQ(tovak({"import", file("one.tif"), "m"}).status, 0);
    // A map whose data file is damaged: its header stays, its data is junk.
    ASSERT_EQ(tovak({"import", file("one.tif"), "damaged"}).status, 0);
    // The header stays valid, but the data file is replaced by four bytes of text.
    tovak::testing::TestDb::write(db_ + "/here/PERMANENT/cell/damaged", "junk");

    struct Case {
        std::vector<std::string> args;
        std::string reason;  // a part of the one line
    } cases[] = {
        {{"import", file("missing.tif"), "m2"}, "cannot open " + file("missing.tif") + ": "},
        {{"import", file("one.tif"), "m2", "--band", "2"},
         "band 2 does not exist in " + file("one.tif") + " (it has 1)"},
        {{"import", file("one.tif"), "m2", "--band", "x"}, "--band needs a band number"},
        {{"import", file("rotated.tif"), "m2"}, "rotated grid"},
        {{"import", file("int64.tif"), "m2"}, "cells of type Int64 cannot be imported exactly"},
        {{"import", file("one.tif"), "bad/name"}, "<bad/name> is not a legal map name"},
        {{"import", file("one.tif")}, "usage: tovak import FILE MAP"},
        {{"export", "nosuch", file("x.tif")}, "raster map <nosuch> not found"},
        {{"export", "m", file("x.tif"), "--format", "NoSuchFormat"},
         "GDAL has no raster format named NoSuchFormat"},
        {{"export", "m", dir_ + "/no/such/dir/x.tif"},
         "cannot create " + dir_ + "/no/such/dir/x.tif"},
        {{"info", "nosuch"}, "raster map <nosuch> not found"},
        {{"info", "damaged"}, "raster map <damaged@PERMANENT>: data file <"},
        {{"export", "damaged", file("x.tif")}, "raster map <damaged@PERMANENT>: data file <"},
        {{"render", "nosuch", file("x.png")}, "raster map <nosuch> not found"},
        {{"render", "m", file("x.png"), "--ramp", "nosuch"}, "nosuch"},
        {{"render", "m", file("x.png"), "--rules", file("missing.txt")},
         "cannot open the rules file"},
        {{"render", "m", file("x.png"), "--rules", file("bad.txt")}, "line 1: "},
        {{"location", "create", "here", "--from", file("one.tif")}, "cannot make location <here>"},
        {{"location", "create", "z", "--region", "n=1", "s=2", "e=1", "w=0", "res=1"}, "is empty"},
        {{"location", "create", "z", "--region", "n=1"}, "a region needs n=, s=, e=, w= and res="},
        {{"nosuch"}, "unknown command 'nosuch'"},
        {{}, "no command given"},
        {{"import", "--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        Outcome o = tovak(c.args);
        // Every failure must exit with 1, print nothing on stdout, and print exactly one line on
        // stderr that starts with "tovak" and contains the reason.
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("tovak", 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    }
    // None of the failed imports may leave behind a header for m2.
    EXPECT_FALSE(std::filesystem::exists(db_ + "/here/PERMANENT/cellhd/m2"));
}

TEST_F(Tool, HelpForEveryCommand) {
    for (const char *cmd : {"location", "mapset", "import", "export", "info", "render"}) {
        Outcome o = tovak({cmd, "--help"});
        EXPECT_EQ(o.status, 0) << cmd;
        // Help is a success: the usage text goes to stdout, starts with the command's own name,
        // and nothing goes to stderr.
        EXPECT_EQ(o.out.rfind("usage: tovak " + std::string(cmd), 0), 0u) << o.out;
        EXPECT_EQ(o.err, "");
    }
    Outcome o = tovak({"--help"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("Commands:"), std::string::npos);
}

TEST_F(Tool, TheProgressBarShowsOnATerminalOnly) {
    std::vector<double> values(512 * 512);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i % 1000);
    TestFile big{GDT_Int16, false, values};
    big.cols = 512;
    make_file(file("big.tif"), big);
    make_location_from(file("big.tif"));
    Outcome o = tovak_on_terminal({"import", file("big.tif"), "big"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("import big ["), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("] 100%"), std::string::npos) << o.out;
    // Off a terminal, importing over the same map succeeds and writes nothing to stderr, so no bar
    // is shown.
    o = tovak({"import", file("big.tif"), "big"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
}

}  // namespace
