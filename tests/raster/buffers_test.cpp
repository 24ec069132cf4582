// Row buffers, null buffers and bitstreams sized for the window; zeroing;
// runs of zero bytes written to a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "files.hpp"
#include "gis.h"
#include "raster.hpp"
#include "raster_fixture.hpp"

using namespace tovak::testing;

namespace {

// The size a block was asked for: exact under AddressSanitizer, at least
// that much otherwise.
void expect_block(void *p, std::size_t want) {
    // Every requested byte must be zero, so each allocator under test must return cleared memory.
    // Each block is released with G_free.
    ASSERT_NE(p, nullptr);
    std::size_t got = malloc_usable_size(p);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(got, want);
#else
    EXPECT_GE(got, want);
#endif
    auto *b = static_cast<unsigned char *>(p);
    for (std::size_t i = 0; i < want; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i;
    G_free(p);
}

void set_cols(int cols) {
    // Only the column count matters here; the rows stay at 3.
    Cell_head w = grid(3, cols);
    G_set_window(&w);
}

}  // namespace

TEST(RowBuffers, SizesOfTypes) {
    struct Case {
        int code, size;
    };
    // Codes 0 and 1 give 4 bytes. Code 2 and every other code, including negative ones and
    // INT_MIN, give 8.
    const Case cases[] = {{0, 4}, {1, 4}, {2, 8}, {3, 8}, {99, 8}, {-1, 8}, {INT_MIN, 8}};
    for (const Case &c : cases)
        EXPECT_EQ(G_raster_size(c.code), c.size) << c.code;
}

TEST(RowBuffers, WindowBuffersHaveOneElementMoreThanTheWindowHasColumns) {
    TestDb db;
    for (int cols : {10, 1, 0}) {
        SCOPED_TRACE(cols);
        set_cols(cols);
        // For example, 10 columns give 11 elements: 44 bytes for the 4-byte types and 88 for the
        // 8-byte ones. Zero columns still give one element. Type 42 is sized at 8 bytes, as
        // G_raster_size gives.
        const std::size_t n = static_cast<std::size_t>(cols) + 1;
        expect_block(G_allocate_cell_buf(), n * 4);
        expect_block(G_allocate_c_raster_buf(), n * 4);
        expect_block(G_allocate_f_raster_buf(), n * 4);
        expect_block(G_allocate_d_raster_buf(), n * 8);
        expect_block(G_allocate_raster_buf(FCELL_TYPE), n * 4);
        expect_block(G_allocate_raster_buf(DCELL_TYPE), n * 8);
        expect_block(G_allocate_raster_buf(42), n * 8);
        expect_block(G_allocate_null_buf(), n);
    }
}

TEST(RowBuffers, NullBitstreams) {
    struct Case {
        int cols, size, bytes;
    };
    // The size is the column count divided by 8, rounded up, or -1 for no columns; the allocated
    // block is one byte more. For example, 9 columns give 2, so 3 bytes. For INT_MAX, bytes -1
    // skips the allocation.
    const Case cases[] = {{-5, -1, 0}, {0, -1, 0}, {1, 1, 2},  {8, 1, 2},
                          {9, 2, 3},   {16, 2, 3}, {17, 3, 4}, {INT_MAX, INT_MAX / 8 + 1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(G__null_bitstream_size(c.cols), c.size) << c.cols;
        if (c.bytes > 0)
            expect_block(G__allocate_null_bits(c.cols), static_cast<std::size_t>(c.bytes));
        else if (c.bytes == 0) {
            unsigned char *p = G__allocate_null_bits(c.cols);
            EXPECT_NE(p, nullptr) << "a zero-byte block is still a block";
            G_free(p);
        }
    }
}

TEST(RowBuffers, ZeroingClearsTheWindowColumnsOnly) {
    TestDb db;
    set_cols(5);
    CELL *c = G_allocate_cell_buf();
    for (int i = 0; i <= 5; ++i)
        c[i] = -7;
    EXPECT_EQ(G_zero_cell_buf(c), 0);
    EXPECT_EQ(std::vector<CELL>(c, c + 6), (std::vector<CELL>{0, 0, 0, 0, 0, -7}));
    G_free(c);

    for (RASTER_MAP_TYPE t : {CELL_TYPE, FCELL_TYPE, DCELL_TYPE}) {
        auto *b = static_cast<unsigned char *>(G_allocate_raster_buf(t));
        const std::size_t size = static_cast<std::size_t>(G_raster_size(t));
        std::memset(b, 0xab, 6 * size);
        EXPECT_EQ(G_zero_raster_buf(b, t), 0);
        for (std::size_t i = 0; i < 6 * size; ++i)
            ASSERT_EQ(b[i], i < 5 * size ? 0 : 0xab) << "type " << t << " byte " << i;
        G_free(b);
    }

    // With zero columns nothing is written, so a single CELL is enough as a buffer and keeps its
    // 3.
    set_cols(0);
    CELL one = 3;
    EXPECT_EQ(G_zero_cell_buf(&one), 0);
    EXPECT_EQ(G_zero_raster_buf(&one, CELL_TYPE), 0);
    EXPECT_EQ(one, 3);
}

namespace {

// The file layer's write under G_write_zeros, scripted: each call is
// recorded and answered by the next entry of `script` (> 0: write at most
// that many bytes, 0: write all, -errno: fail), then writes all.
std::vector<std::size_t> calls;
std::vector<int> script;
// Counting zero bytes checks the written content, not just the sizes.
std::size_t zero_bytes_out;

ssize_t scripted_write(int, const void *buf, std::size_t n, off_t) {
    calls.push_back(n);
    // After push_back, calls.size() is 1-based, so call k uses script[k-1]. Calls beyond the
    // script write everything.
    int step = calls.size() <= script.size() ? script[calls.size() - 1] : 0;
    if (step < 0) {
        errno = -step;
        return -1;
    }
    std::size_t put =
        step > 0 && static_cast<std::size_t>(step) < n ? static_cast<std::size_t>(step) : n;
    const auto *b = static_cast<const unsigned char *>(buf);
    for (std::size_t i = 0; i < put; ++i)
        zero_bytes_out += b[i] == 0;
    return static_cast<ssize_t>(put);
}

// The write hook is swapped for the scripted one and the saved operations are restored on
// destruction, so later tests use the real write. The shared counters are reset on each
// construction.
struct ScriptedWrite {
    tovak::FileOps saved = tovak::file_ops;
    explicit ScriptedWrite(std::vector<int> s) {
        calls.clear();
        script = std::move(s);
        zero_bytes_out = 0;
        tovak::file_ops.write = scripted_write;
    }
    ~ScriptedWrite() { tovak::file_ops = saved; }
};

}  // namespace

TEST(WriteZeros, OneWritePer1024BytesWhenNothingGoesWrong) {
    struct Case {
        int count;
        std::vector<std::size_t> writes;
    };
    const Case cases[] = {
        {0, {}},
        {-1, {}},
        {INT_MIN, {}},
        {1, {1}},
        {1024, {1024}},
        {1025, {1024, 1}},
        {3000, {1024, 1024, 952}},
    };
    for (const Case &c : cases) {
        ScriptedWrite w({});
        // A count of zero or less makes no write and still returns 0. Otherwise the bytes go out
        // in chunks of 1024; for example, 3000 becomes 1024, 1024 and 952.
        EXPECT_EQ(G_write_zeros(5, c.count), 0) << c.count;
        EXPECT_EQ(calls, c.writes) << c.count;
        EXPECT_EQ(zero_bytes_out, c.count > 0 ? static_cast<std::size_t>(c.count) : 0u);
    }
}

TEST(WriteZeros, ShortAndInterruptedWritesGoOnAndFailuresAreReported) {
    struct Case {
        const char *what;
        std::vector<int> script;
        int result;
        std::vector<std::size_t> writes;
    };
    const Case cases[] = {
        {"short", {1000}, 0, {1024, 24, 976}},
        {"interrupted", {-EINTR, -EINTR}, 0, {1024, 1024, 1024, 976}},
        {"failed", {0, -ENOSPC}, -1, {1024, 976}},
    };
    for (const Case &c : cases) {
        ScriptedWrite w(c.script);
        EXPECT_EQ(G_write_zeros(5, 2000), c.result) << c.what;
        EXPECT_EQ(calls, c.writes) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(zero_bytes_out, 2000u) << c.what;
        }
    }
}

TEST(WriteZeros, RealFiles) {
    char path[] = "/tmp/tovak-zeros-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ab", 2), 2);
    // The zeros follow the two bytes already at the descriptor's offset.
    EXPECT_EQ(G_write_zeros(fd, 3000), 0);
    ::close(fd);
    std::string got = TestDb::slurp(path);
    ::unlink(path);
    EXPECT_EQ(got, "ab" + std::string(3000, '\0'));

    // /dev/full refuses every write, so the call returns -1. The check is skipped where the device
    // does not exist.
    int full = ::open("/dev/full", O_WRONLY);
    if (full >= 0) {
        EXPECT_EQ(G_write_zeros(full, 10), -1);
        ::close(full);
    }
    EXPECT_EQ(G_write_zeros(-1, 10), -1) << "a closed descriptor";
    EXPECT_STREQ(G_last_error(), "cannot write zeros to descriptor -1: Bad file descriptor");
}
