// Crash safety of colour files: the writer is killed at each of its
// file-system calls in turn (the kill shim), and after every death each
// colour file is the old table or the new one, never a mix, and
// G_read_colors reads one of the two.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "color_file.hpp"
#include "color_table.hpp"
#include "color_crash.hpp"
#include "gis.h"
#include "raster_fixture.hpp"
#include "subprocess.hpp"
#include "testdb.hpp"

namespace {

using tovak::testing::ColorTable;
using tovak::testing::TestDb;

std::string text_of(void (*make)(Colors &)) {
    ColorTable table;
    make(table.c);
    return tovak::color::format_table(table.c);
}

// Runs the writer with the kill shim set to kill it at call k.
int run_writer(const TestDb &db, const char *mapset, int k) {
    auto o = tovak::testing::run_child([&] {
        std::string asan = "verify_asan_link_order=0";
        if (const char *old = std::getenv("ASAN_OPTIONS"))
            asan += std::string(":") + old;
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        setenv("LD_PRELOAD", TOVAK_KILLSHIM, 1);
        setenv("KILLSHIM_AT", std::to_string(k).c_str(), 1);
        return tovak::testing::exec(TOVAK_CRASH_WRITER, {"color_crash_writer", db.root(), mapset});
    });
    EXPECT_EQ(o.err, "");
    return o.status;
}

void kill_at_every_call(const char *map_mapset, const std::string &file) {
    TestDb db;
    const std::string old_text = text_of(tovak::testing::old_crash_table);
    const std::string new_text = text_of(tovak::testing::new_crash_table);
    std::string current = G_mapset();
    G_setenv("MAPSET", map_mapset);
    Cell_head w = tovak::testing::grid(1, 1);
    G_set_window(&w);
    tovak::testing::write_map("map", CELL_TYPE, [](int, int) { return 1.0; });
    G_setenv("MAPSET", current.c_str());

    int k = 1;
    for (;; ++k) {
        SCOPED_TRACE("killed at call " + std::to_string(k));
        // The old table, where the writer writes and where a table of the
        // current mapset would hide it.
        TestDb::write(db.path(file), old_text);
        TestDb::write(db.path("colr2/user1/map"), old_text);
        int status = run_writer(db, map_mapset, k);
        ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
        std::string on_disk = TestDb::slurp(db.path(file));
        EXPECT_TRUE(on_disk == old_text || on_disk == new_text) << on_disk.substr(0, 200);
        ColorTable read;
        ASSERT_EQ(G_read_colors("map", map_mapset, &read.c), 1);
        std::string got = tovak::color::format_table(read.c);
        EXPECT_TRUE(got == old_text || got == new_text);
        if (status == 0) {
            EXPECT_EQ(got, new_text);
            break;
        }
        ASSERT_LT(k, 100) << "the writer never finished";
    }
    // At least the directory, the file, the writes, the flush, the sync,
    // the close and the rename were each a point of death.
    EXPECT_GE(k, 7);
}

TEST(ColorFileCrash, MapOfTheCurrentMapset) { kill_at_every_call("user1", "colr/map"); }

TEST(ColorFileCrash, MapOfAnotherMapset) { kill_at_every_call("PERMANENT", "colr2/PERMANENT/map"); }

}  // namespace
