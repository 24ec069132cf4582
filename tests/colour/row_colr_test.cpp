// Row colours of real raster maps and removal of colour files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gis.h"
#include "testdb.hpp"

namespace {

using tovak::testing::TestDb;

TEST(RemoveColr, RemovesBothColourFilesOfTheCurrentMapsetOnly) {
    TestDb db;
    const std::string colr = db.path("colr/soil");
    const std::string colr2 = db.path("colr2/user1/soil");
    const std::string other = db.path("colr/soil", "PERMANENT");
    const std::string sibling = db.path("colr/roads");
    for (const auto &f : {colr, colr2, other, sibling})
        TestDb::write(f, "% 1 10\n");
    EXPECT_EQ(G_remove_colr("soil"), 0);
    EXPECT_FALSE(std::filesystem::exists(colr));
    EXPECT_FALSE(std::filesystem::exists(colr2));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(sibling));
    // Nothing left to remove, or a name that cannot be a file: still 0.
    EXPECT_EQ(G_remove_colr("soil"), 0);
    EXPECT_EQ(G_remove_colr("../roads"), 0);
    EXPECT_TRUE(std::filesystem::exists(sibling));
}

TEST(RemoveColr, TheElementHoldsTheLongestMapsetName) {
    TestDb db;
    const std::string longest(GMAPSET_MAX - 1, 'm');
    const std::string too_long(GMAPSET_MAX, 'm');
    G_setenv("MAPSET", longest.c_str());
    TestDb::write(db.root() + "/demo/" + longest + "/colr2/" + longest + "/soil", "x");
    EXPECT_EQ(G_remove_colr("soil"), 0);
    EXPECT_FALSE(std::filesystem::exists(db.root() + "/demo/" + longest + "/colr2/" + longest + "/soil"));

    // One byte more does not fit the element; the call stays in bounds.
    G_setenv("MAPSET", too_long.c_str());
    EXPECT_EQ(G_remove_colr("soil"), 0);
}

}  // namespace
