// Colour tables built from arbitrary input: rules with any ends and
// colours, shifts, inversion, ranges, then rows of every cell type.  Beyond
// memory safety it checks that the row paths of every cell type (the
// caches and the fast roads) colour a value exactly as the single DCELL
// lookup does; for FCELL, wherever the
// value does not stand for a different rule end at FCELL precision (such a
// value takes the end's colour instead, which the unit tests check).
//
// Input: records of one op byte and its payload, read until the input ends:
//   0: ordinary rule  double, double, six colour bytes
//   1: modular rule   int32, int32, six colour bytes
//   2: shift          double
//   3: invert
//   4: range          double, double
//   5: colour a row   int32 values, up to 16 of them (count byte first)
#include <cfloat>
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

DCELL at_fcell(DCELL v) {
    return std::fabs(v) <= FLT_MAX ? static_cast<DCELL>(static_cast<FCELL>(v)) : v;
}

bool near_an_end(const Color_Rule_Set &set, DCELL x, bool whole_only) {
    for (const Color_Rule *r = set.rules; r; r = r->next)
        for (DCELL e : {r->low.value, r->high.value})
            if ((at_fcell(e) == at_fcell(x) && e != x) || (whole_only && std::fabs(e) >= 8388608.0))
                return true;
    return false;
}

// Whether FCELL value f may be matched at FCELL precision to an end other
// than itself: an ordinary end or an end of the table's range that rounds
// like f less the shift, or modular rules, whose wrapped value the test
// does not follow, unless every value and end there is a small whole number.
bool stands_for_an_end(FCELL f, const Colors &c) {
    DCELL x = static_cast<DCELL>(f) - c.shift;
    if (near_an_end(c.ordinary_rules, x, false))
        return true;
    if (c.modular_rules.rules == nullptr)
        return false;
    for (DCELL e : {c.min, c.max})
        if (at_fcell(e) == at_fcell(x) && e != x)
            return true;
    return std::floor(x) != x || near_an_end(c.modular_rules, x, true);
}

void check_row(const std::vector<CELL> &cells, Colors &c) {
    const int n = static_cast<int>(cells.size());
    std::vector<FCELL> f;
    for (CELL v : cells)
        f.push_back(v == INT32_MIN ? std::nanf("") : static_cast<FCELL>(v));
    // DCELL values with a fraction too: the cell over 4.
    std::vector<DCELL> d;
    for (CELL v : cells)
        d.push_back(v == INT32_MIN ? std::nan("") : v / 4.0);
    std::vector<unsigned char> r(cells.size()), g(r), b(r), s(r), fr(r), fg(r), fb(r), fs(r);
    std::vector<unsigned char> dr(r), dg(r), db(r), ds(r);
    G_lookup_raster_colors(cells.data(), r.data(), g.data(), b.data(), s.data(), n, &c, CELL_TYPE);
    G_lookup_raster_colors(f.data(), fr.data(), fg.data(), fb.data(), fs.data(), n, &c, FCELL_TYPE);
    G_lookup_raster_colors(d.data(), dr.data(), dg.data(), db.data(), ds.data(), n, &c, DCELL_TYPE);
    for (size_t i = 0; i < cells.size(); ++i) {
        DCELL v = cells[i] == INT32_MIN ? std::nan("") : cells[i];
        int wr, wg, wb;
        int ws = G_get_d_raster_color(&v, &wr, &wg, &wb, &c);
        if (r[i] != wr || g[i] != wg || b[i] != wb || s[i] != ws)
            __builtin_trap();
        ws = G_get_d_raster_color(&d[i], &wr, &wg, &wb, &c);
        if (dr[i] != wr || dg[i] != wg || db[i] != wb || ds[i] != ws)
            __builtin_trap();
        DCELL fv = std::isnan(v) ? v : static_cast<DCELL>(f[i]);
        if (!std::isnan(v) && stands_for_an_end(f[i], c))
            continue;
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
