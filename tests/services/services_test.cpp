// The core services: allocators, text helpers, GIS variables, database files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gis.h"
#include "testdb.hpp"

using tovak::testing::TestDb;

TEST(Alloc, ZeroSizesGiveFreeableBlocks) {
    void *a = G_malloc(0);
    void *b = G_calloc(0, 8);
    void *c = G_realloc(nullptr, 0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
    G_free(a);
    G_free(b);
    G_free(c);
}

TEST(AllocDeathTest, OverflowingCallocIsFatal) {
    EXPECT_EXIT(G_calloc(SIZE_MAX / 2, 4), testing::ExitedWithCode(1), "ERROR: G_calloc");
}
