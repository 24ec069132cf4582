// Colour tables built from arbitrary input: rules with any ends and
// colours, shifts, inversion, ranges, then rows of every cell type.  Beyond
// memory safety it checks that the cached CELL and FCELL paths colour a
// value exactly as the single DCELL lookup does.
//
// Input: records of one op byte and its payload, read until the input ends:
//   0: ordinary rule  double, double, six colour bytes
//   1: modular rule   int32, int32, six colour bytes
//   2: shift          double
//   3: invert
//   4: range          double, double
//   5: colour a row   int32 values, up to 16 of them (count byte first)
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gis.h"

namespace {

struct Reader {
    const uint8_t *p;
    size_t left;
    template <class T>
    bool get(T &v) {
        if (left < sizeof v)
            return false;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        left -= sizeof v;
        return true;
    }
};

void check_row(const std::vector<CELL> &cells, Colors &c) {
    const int n = static_cast<int>(cells.size());
    std::vector<FCELL> f;
    for (CELL v : cells)
        f.push_back(v == INT32_MIN ? std::nanf("") : static_cast<FCELL>(v));
    std::vector<unsigned char> r(cells.size()), g(r), b(r), s(r), fr(r), fg(r), fb(r), fs(r);
    G_lookup_raster_colors(cells.data(), r.data(), g.data(), b.data(), s.data(), n, &c, CELL_TYPE);
    G_lookup_raster_colors(f.data(), fr.data(), fg.data(), fb.data(), fs.data(), n, &c, FCELL_TYPE);
    for (size_t i = 0; i < cells.size(); ++i) {
        DCELL v = cells[i] == INT32_MIN ? std::nan("") : cells[i];
        int wr, wg, wb;
        int ws = G_get_d_raster_color(&v, &wr, &wg, &wb, &c);
        if (r[i] != wr || g[i] != wg || b[i] != wb || s[i] != ws)
            __builtin_trap();
        DCELL fv = std::isnan(v) ? v : static_cast<DCELL>(f[i]);
        ws = G_get_d_raster_color(&fv, &wr, &wg, &wb, &c);
        if (fr[i] != wr || fg[i] != wg || fb[i] != wb || fs[i] != ws)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Reader in{data, size};
    Colors c;
    G_init_colors(&c);
    int rules = 0;
    uint8_t op;
    while (in.get(op) && rules < 64) {
        uint8_t col[6] = {};
        switch (op % 6) {
        case 0: {
            double a, b;
            if (!in.get(a) || !in.get(b) || !in.get(col))
                break;
            G_add_d_raster_color_rule(&a, col[0], col[1], col[2], &b, col[3], col[4], col[5], &c);
            ++rules;
            break;
        }
        case 1: {
            int32_t a, b;
            if (!in.get(a) || !in.get(b) || !in.get(col))
                break;
            G_add_modular_color_rule(a, col[0], col[1], col[2], b, col[3], col[4], col[5], &c);
            ++rules;
            break;
        }
        case 2: {
            double s;
            if (in.get(s))
                G_shift_d_colors(s, &c);
            break;
        }
        case 3:
            G_invert_colors(&c);
            break;
        case 4: {
            double a, b;
            if (in.get(a) && in.get(b))
                G_set_d_color_range(a, b, &c);
            break;
        }
        default: {
            uint8_t count;
            if (!in.get(count))
                break;
            std::vector<CELL> cells;
            int32_t v;
            while (cells.size() < count % 17u && in.get(v))
                cells.push_back(v);
            check_row(cells, c);
        }
        }
    }
    G_free_colors(&c);
    return 0;
}
