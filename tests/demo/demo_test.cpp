// tovak-demo as a user runs it: in a directory of its own (it writes
// relief.png there), on a database given with --db.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

#include "subprocess.hpp"

using tovak::testing::exec;
using tovak::testing::Outcome;
using tovak::testing::run_child;
using tovak::testing::run_on_pty;

namespace {

const std::string demo = TOVAK_DEMO_PATH;

// A scratch working directory, removed afterwards; the database is "db" in it.
class DemoDir {
public:
    DemoDir() {
        char tmpl[] = "/tmp/tovak-demo-test-XXXXXX";
        root_ = ::mkdtemp(tmpl);
    }
    ~DemoDir() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    DemoDir(const DemoDir &) = delete;
    DemoDir &operator=(const DemoDir &) = delete;

    std::string path(const std::string &rel) const { return root_ + "/" + rel; }
    std::string mapset_file(const std::string &rel) const { return path("db/demo/user1/" + rel); }

    std::vector<std::string> argv(const std::vector<std::string> &options) const {
        std::vector<std::string> args = {"tovak-demo", "--db", path("db")};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }
    // Standard output and error on pipes.
    Outcome run(const std::vector<std::string> &options = {}) const {
        auto args = argv(options);
        return run_child([&] { return chdir(root_.c_str()) == 0 ? exec(demo, args) : 98; });
    }
    // Standard output and error on a terminal.
    Outcome run_on_terminal(const std::vector<std::string> &options = {}) const {
        auto args = argv(options);
        return run_on_pty([&] { return chdir(root_.c_str()) == 0 ? exec(demo, args) : 98; });
    }

private:
    std::string root_;
};

std::string slurp(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string first_line(const std::string &file) {
    std::string text = slurp(file);
    return text.substr(0, text.find('\n'));
}

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The "key: value" lines of a header file, by key.
std::map<std::string, std::string> header_of(const std::string &file) {
    std::map<std::string, std::string> fields;
    std::istringstream in(slurp(file));
    for (std::string line; std::getline(in, line);) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        auto value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

struct PngSize {
    bool is_png = false;
    unsigned width = 0, height = 0;
};

// The signature and the IHDR chunk, which a PNG file must begin with.
PngSize png_size(const std::string &file) {
    std::string b = slurp(file);
    PngSize s;
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return s;
    auto be32 = [&](size_t at) {
        unsigned v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    s.is_png = true;
    s.width = be32(16);
    s.height = be32(20);
    return s;
}

// What every successful run leaves: the region, the header, the metadata
// file with its updated units, and a picture of the region's size.
void expect_products(const DemoDir &dir, const std::string &proj) {
    EXPECT_EQ(first_line(dir.mapset_file("WIND")), "proj:       " + proj);
    EXPECT_EQ(first_line(dir.mapset_file("cellhd/elevation")), "proj:       " + proj);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.mapset_file("cell/elevation")));

    std::string meta = slurp(dir.mapset_file("cell_misc/elevation/metadata"));
    EXPECT_EQ(meta.substr(0, meta.find('\n')), "title: Elevation of the demo region");
    EXPECT_TRUE(contains(meta, "\nunits: meters above sea level\n")) << meta;

    auto wind = header_of(dir.mapset_file("WIND"));
    PngSize png = png_size(dir.path("relief.png"));
    ASSERT_TRUE(png.is_png);
    EXPECT_EQ(std::to_string(png.width), wind["cols"]);
    EXPECT_EQ(std::to_string(png.height), wind["rows"]);
}

// The pixels of a PNG picture as RGB triples, or none when it cannot be read.
std::vector<unsigned char> png_pixels(const std::string &file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    return rgb;
}

}  // namespace

TEST(Demo, PictureComesFromTheStoredElevationRamp) {
    DemoDir dir;
    Outcome o = dir.run();
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, "in the elevation ramp, 1889 null cells in aqua, kept in "
                                "colr/elevation and read back"))
        << o.out;
    std::string table = slurp(dir.mapset_file("colr/elevation"));
    EXPECT_EQ(table.rfind("tovak colour table 1\n", 0), 0u) << table;
    EXPECT_TRUE(contains(table, "\nnull 0:191:191\n")) << table;

    // Water, green land, snow and the aqua lake of nulls are all in it.
    std::vector<unsigned char> px = png_pixels(dir.path("relief.png"));
    ASSERT_FALSE(px.empty());
    long water = 0, land = 0, snow = 0, lake = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3) {
        int r = px[i], g = px[i + 1], b = px[i + 2];
        if (r == 0 && g == 191 && b == 191)
            ++lake;
        else if (b > r + 40 && b > g + 20)
            ++water;
        else if (g > r && g > b)
            ++land;
        else if (std::min({r, g, b}) > 235)
            ++snow;
    }
    EXPECT_EQ(lake, 1889);
    EXPECT_GT(water, 100);
    EXPECT_GT(land, 1000);
    EXPECT_GT(snow, 100);
}

TEST(Demo, RunsTwiceIntoOneDatabaseQuietlyOnPipes) {
    DemoDir dir;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Outcome o = dir.run();
        ASSERT_EQ(o.status, 0) << o.err;
        // Neither the progress line nor the completion message goes into
        // a pipe.
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(contains(o.out, "complete."));
        EXPECT_TRUE(contains(o.out, "mask: none, none in force\n")) << o.out;
        EXPECT_TRUE(contains(o.out, "planimetric:   1200000000.00 square map units\n")) << o.out;
        expect_products(dir, "1");
        // The metadata file is written whole each run, not added to.
        std::string meta = slurp(dir.mapset_file("cell_misc/elevation/metadata"));
        EXPECT_EQ(meta.find("title:"), meta.rfind("title:"));
    }
}

TEST(Demo, OptionsChangeTheRegionAndTheMask) {
    struct Case {
        std::vector<std::string> options;
        std::string proj;
        std::vector<std::string> says;
    };
    // One database in turn: the MASK of the --mask run must be gone in the
    // run after it.
    const Case cases[] = {
        {{"--ll"},
         "3",
         {"mask: none, none in force\n", "  planimetric:   11.25 square degrees\n",
          "  on WGS84:      "}},
        {{"--mask"},
         "1",
         {"mask: <MASK> in mapset <user1>, in force, open on descriptor ",
          "null cells:  40200 of 120000 (the masked cells included)\n"}},
        {{}, "1", {"mask: none, none in force\n", "null cells:  1889 of 120000\n"}},
        {{"--ll", "--mask", "--random"},
         "3",
         {"mask: <MASK> in mapset <user1>, in force", "colours: elevation.cat ",
          "in random colours"}},
    };
    DemoDir dir;
    for (const auto &c : cases) {
        std::string what;
        for (const auto &o : c.options)
            what += o + " ";
        SCOPED_TRACE("options: " + what);
        Outcome o = dir.run(c.options);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        for (const auto &s : c.says)
            EXPECT_TRUE(contains(o.out, s)) << "no \"" << s << "\" in:\n" << o.out;
        EXPECT_EQ(contains(o.out, "on WGS84"), c.proj == "3") << o.out;
        expect_products(dir, c.proj);
    }
}

TEST(Demo, ShowsProgressOnATerminalAndWipesIt) {
    DemoDir dir;
    Outcome o = dir.run_on_terminal();
    ASSERT_EQ(o.status, 0) << o.out;
    for (std::string line : {"writing elevation", "colouring elevation"}) {
        SCOPED_TRACE(line);
        // Rewritten in place up to 100%, then blanked out to the line's start.
        std::string last = "\r" + line + ": 100%";
        auto at = o.out.find(last);
        ASSERT_NE(at, std::string::npos) << o.out;
        // The wipe's closing '\r' may have met the terminal's "\r\n" and
        // been folded into the "\n" that the capture gives back.
        std::string wipe = "\r" + std::string(last.size() - 1, ' ');
        size_t end = at + last.size() + wipe.size();
        EXPECT_EQ(o.out.compare(at + last.size(), wipe.size(), wipe), 0);
        ASSERT_LT(end, o.out.size());
        EXPECT_TRUE(o.out[end] == '\r' || o.out[end] == '\n');
        EXPECT_TRUE(contains(o.out, "\r" + line + ":  50%"));
        EXPECT_FALSE(contains(o.out, line + ": 100%\n"));
    }
    expect_products(dir, "1");
}

TEST(Demo, HelpAndBadOptions) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool usage_on_stdout;
    };
    const Case cases[] = {
        {{"tovak-demo", "--help"}, 0, true},
        {{"tovak-demo", "-h"}, 0, true},
        {{"tovak-demo", "--no-such-option"}, 2, false},
        {{"tovak-demo", "--db"}, 2, false},
        {{"tovak-demo", "--db", ""}, 2, false},
    };
    DemoDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.size() == 2 ? c.args[1] : "--db \"\"");
        Outcome o =
            run_child([&] { return chdir(dir.path("").c_str()) == 0 ? exec(demo, c.args) : 98; });
        EXPECT_EQ(o.status, c.status);
        const std::string &usage = c.usage_on_stdout ? o.out : o.err;
        EXPECT_EQ(usage.rfind("usage: tovak-demo [--db DIR] [--ll] [--mask] [--random] [--help]\n",
                              0),
                  0u)
            << usage;
        for (const char *word : {"relief.png", "WIND", "metadata", "progress line", "MASK", "WGS84"})
            EXPECT_TRUE(contains(usage, word)) << word;
        // Only a run makes a database or a picture.
        EXPECT_FALSE(std::filesystem::exists(dir.path("db")));
        EXPECT_FALSE(std::filesystem::exists(dir.path("demo-db")));
        EXPECT_FALSE(std::filesystem::exists(dir.path("relief.png")));
    }
}

TEST(Demo, ReportsAFailedStepAndExitsWithOne) {
    struct Case {
        const char *what;
        std::string in_the_way;  // a file or directory that the run needs
        bool directory;
        std::string err;
    };
    const Case cases[] = {
        {"the database is a file", "db", false, "tovak-demo: cannot make "},
        {"relief.png is a directory", "relief.png", true, "tovak-demo: cannot write relief.png\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DemoDir dir;
        if (c.directory)
            std::filesystem::create_directory(dir.path(c.in_the_way));
        else
            std::ofstream(dir.path(c.in_the_way)) << "not a database\n";
        Outcome o = dir.run();
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err.rfind(c.err, 0), 0u) << o.err;
        EXPECT_FALSE(contains(o.out, "complete."));
    }
}
