// color_look: the colour of raster values through a colour table.
//
// Each rule set keeps two caches, built on first use and dropped when a
// rule is added:
// - fp_lookup: the sorted distinct ends of the set's rules (`vals`, count
//   m) and, for the 2m - 1 pieces they cut the line into (each end, and
//   each open interval between two neighbouring ends), the rule in force
//   there (`rules`, null where none).  Piece 2k is the end vals[k], piece
//   2k + 1 the interval between vals[k] and vals[k + 1].  A value is found
//   by binary search, never by a scan of the rule list.
// - lookup: the colour of every whole value from ceil(min) to floor(max)
//   of the set's range (`nalloc` of them), so that CELL rows cost one
//   index per cell.  A set whose range spans more than
//   max_cached_categories whole values gets an empty cache (nalloc 0) and
//   its whole values go through fp_lookup.
//
// FCELL values are matched at FCELL precision: where a value, less the
// shift (and wrapped, for the modular rules), rounds to the same FCELL as
// one or more rule ends, it is taken into their span (it becomes the
// nearest of those ends when it lies outside them), so an FCELL that
// stands for an end, such as 0.3f for 0.3, is covered by the end's rule
// and gets its colour there.  The same holds for the ends of the table's
// range when it decides whether the modular rules apply.  An end beyond
// the FCELL range keeps its exact value (no FCELL equals it).  CELL and
// DCELL values are matched exactly.  For this fp_lookup's `vals` holds
// 2m + 1 numbers: the m ends, then their FCELL roundings (in the same
// order, so sorted too, though not always distinct), then 1 when the
// integer cache may answer for FCELL values (no end rounds to a whole
// FCELL other than itself), else 0.  Behind them lies an index of the
// ends by bucket (see EndIndex), so that a search over a table of
// thousands of rules looks at one or two ends, not at all of them.
//
// Components between a rule's ends are c1 + (c2 - c1) * t with t the
// value's position between the ends (0 at the low end, 1 at the high),
// rounded to the nearest whole number, halves up.  A rule whose two ends
// are the same value gives the colour of its low end.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gis.h"
#include "guard.hpp"
#include "values.hpp"

namespace {

constexpr std::int64_t max_cached_categories = std::int64_t{1} << 20;
// A CELL row packs the colours of the whole values it may meet when it has
// this many cells a value or more (see color_packed_cells).
constexpr std::int64_t min_cells_per_packed_value = 4;

// The null cells of the raster rows are cell_null and NaN for FCELL and
// DCELL.  Any NaN is taken as null, since no rule can colour it.
using tovak::cell_null;

struct Rgb {
    unsigned char r, g, b;
};

// A rule made ready for interpolation: its low end, its span, and each
// component at the low end with its difference to the high end.  A rule
// whose ends are one value gets an infinite span, so that every value lies
// at its low end (t is 0).  Rows under a ramp make one for each piece of
// the line once a call.
struct Piece {
    DCELL low = 0.0, span = HUGE_VAL;
    double c1[3] = {}, dc[3] = {};
};

Piece piece_of(const Color_Rule &rule) {
    const Color_Value &a = rule.low, &b = rule.high;
    return Piece{a.value,
                 b.value > a.value ? b.value - a.value : HUGE_VAL,
                 {double(a.red), double(a.grn), double(a.blu)},
                 {double(b.red - a.red), double(b.grn - a.grn), double(b.blu - a.blu)}};
}

// Inline: in the row loops the call costs more than the arithmetic.
// Without branches, so that a loop of it becomes vector code.  Ends far
// apart can overflow the span; the clamp keeps t a fraction (a NaN, of an
// infinite value over an infinite span, becomes 0).
[[gnu::always_inline]] inline Rgb color_at(const Piece &p, DCELL v) {
    const double t = std::min(std::max(0.0, (v - p.low) / p.span), 1.0);
    // With t in 0..1 the sum is at least 0.5, so truncation is the floor
    // (and much cheaper than a call of floor).
    auto mix = [t](double c1, double dc) {
        return static_cast<unsigned char>(
            static_cast<int>(c1 + dc * t + 0.5));  // NOLINT(bugprone-incorrect-roundings)
    };
    return Rgb{mix(p.c1[0], p.dc[0]), mix(p.c1[1], p.dc[1]), mix(p.c1[2], p.dc[2])};
}

[[gnu::always_inline]] inline Rgb color_of(const Color_Rule &rule, DCELL v) {
    return color_at(piece_of(rule), v);
}

// v rounded to the nearest FCELL; a value beyond the FCELL range stays as
// it is, since no FCELL value equals it.
DCELL at_fcell_precision(DCELL v) {
    if (!(std::fabs(v) <= FLT_MAX))
        return v;
    return static_cast<DCELL>(static_cast<FCELL>(v));
}

// Index of the last of the count sorted values not above v (0 when none
// is), by a search without unpredictable branches: the values of a row
// come in any order.
std::ptrdiff_t last_not_above(const DCELL *vals, std::ptrdiff_t count, DCELL v) {
    const DCELL *base = vals;
    for (std::ptrdiff_t len = count; len > 1;) {
        std::ptrdiff_t half = len / 2;
        base = base[half] <= v ? base + half : base;
        len -= half;
    }
    return base - vals;
}

// The ends of a rule set indexed by bucket: the line from the first end
// to the last is cut into as many equal buckets as there are ends, and
// for each bucket the number of ends below it is kept, once for the exact
// ends and once for their FCELL roundings.  Since the bucket of a value
// never decreases as the value grows, the last end not above x lies
// between the ends counted below x's bucket and those counted below the
// next one: usually one or two of them, however many rules the set has.
// The index is kept in the fp_lookup's `vals` block, after the 2m + 1
// numbers: first end, scale and bucket count as three DCELLs, then the
// two arrays of counts (buckets + 1 each) as 32-bit integers, read and
// written through memcpy since the block is one of DCELLs.
struct EndIndex {
    DCELL first = 0.0, scale = 0.0;
    std::ptrdiff_t buckets = 1;
    const unsigned char *below = nullptr;   // counts for the exact ends
    const unsigned char *fbelow = nullptr;  // for their FCELL roundings

    static constexpr std::size_t header = 3;  // DCELLs before the counts

    // DCELLs to allocate for the block of m ends with the index.
    static std::size_t block_size(std::size_t m) {
        const std::size_t counts = 2 * (m + 1) * sizeof(std::int32_t);
        return 2 * m + 1 + header + (counts + sizeof(DCELL) - 1) / sizeof(DCELL);
    }

    // The index kept in the block of m ends.
    static EndIndex of(const DCELL *vals, std::ptrdiff_t m) {
        const DCELL *h = vals + 2 * m + 1;
        EndIndex ix{h[0], h[1], static_cast<std::ptrdiff_t>(h[2])};
        ix.below = reinterpret_cast<const unsigned char *>(h + header);
        ix.fbelow = ix.below + (ix.buckets + 1) * std::ptrdiff_t{sizeof(std::int32_t)};
        return ix;
    }

    // Builds the index of the m ends (and their roundings) in vals.
    static void build(DCELL *vals, std::size_t m) {
        DCELL *h = vals + 2 * m + 1;
        const DCELL span = vals[m - 1] - vals[0];
        DCELL scale = static_cast<DCELL>(m) / span;
        if (!(scale > 0.0 && std::isfinite(scale)))  // one end, or ends far apart
            scale = 0.0;
        h[0] = vals[0];
        h[1] = scale;
        h[2] = static_cast<DCELL>(m);
        EndIndex ix = of(vals, static_cast<std::ptrdiff_t>(m));
        auto *below = reinterpret_cast<unsigned char *>(h + header);
        count_below(ix, vals, m, below);
        count_below(ix, vals + m, m, below + (m + 1) * sizeof(std::int32_t));
    }

    std::ptrdiff_t bucket(DCELL x) const {
        const DCELL t = (x - first) * scale;
        if (!(t > 0.0))
            return 0;
        if (t >= static_cast<DCELL>(buckets))
            return buckets - 1;
        return static_cast<std::ptrdiff_t>(t);
    }

    // Index of the last of the ends not above x, x within them; the same
    // among their roundings fvals for xf, an FCELL value within those.
    std::ptrdiff_t last_end_not_above(const DCELL *vals, DCELL x) const {
        return search(vals, below, x);
    }
    std::ptrdiff_t last_rounding_not_above(const DCELL *fvals, DCELL xf) const {
        return search(fvals, fbelow, xf);
    }

private:
    static std::ptrdiff_t count_at(const unsigned char *counts, std::ptrdiff_t b) {
        std::int32_t c;
        std::memcpy(&c, counts + b * std::ptrdiff_t{sizeof c}, sizeof c);
        return c;
    }

    std::ptrdiff_t search(const DCELL *ends, const unsigned char *counts, DCELL x) const {
        const std::ptrdiff_t b = bucket(x);
        const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(count_at(counts, b) - 1, 0);
        const std::ptrdiff_t hi = count_at(counts, b + 1) - 1;
        return lo + ::last_not_above(ends + lo, hi - lo + 1, x);
    }

    static void count_below(const EndIndex &ix, const DCELL *ends, std::size_t m,
                            unsigned char *below) {
        std::size_t k = 0;
        for (std::ptrdiff_t b = 0; b <= ix.buckets; ++b) {
            while (k < m && ix.bucket(ends[k]) < b)
                ++k;
            const auto c = static_cast<std::int32_t>(k);
            std::memcpy(below + b * std::ptrdiff_t{sizeof c}, &c, sizeof c);
        }
    }
};

// Whole values of a set's range: first and count (0 when it holds none).
std::int64_t first_whole(const Color_Rule_Set &set) {
    return static_cast<std::int64_t>(std::ceil(set.min));
}

std::int64_t whole_count(const Color_Rule_Set &set) {
    // Beyond the CELL values no CELL is ever looked up; say "too many".
    if (!(set.min >= INT_MIN && set.max <= INT_MAX))
        return max_cached_categories + 1;
    std::int64_t n = static_cast<std::int64_t>(std::floor(set.max)) - first_whole(set) + 1;
    return std::max<std::int64_t>(n, 0);
}

// A rule set's ends with their index, taken from its fp_lookup once a
// row: the rule in force at a value is found without a scan of the list.
struct Ends {
    const DCELL *vals = nullptr, *fvals = nullptr;  // the ends, their roundings
    std::ptrdiff_t m = 0;                           // 0 when the set has no rule
    const Color_Rule *const *rules = nullptr;
    EndIndex index;

    Ends() = default;
    explicit Ends(const Color_Rule_Set &set) {
        const auto &fp = set.fp_lookup;
        if (!fp.active || fp.count == 0)
            return;
        m = fp.count;
        vals = fp.vals;
        fvals = fp.vals + m;
        rules = fp.rules;
        index = EndIndex::of(vals, m);
    }

    // The piece of the line that v lies on (see the top of this file), -1
    // outside the ends; rules[piece] is the rule there, if any.
    std::ptrdiff_t piece(DCELL v) const {
        if (m == 0 || !(v >= vals[0] && v <= vals[m - 1]))  // also NaN
            return -1;
        std::ptrdiff_t k = index.last_end_not_above(vals, v);
        return vals[k] == v ? 2 * k : 2 * k + 1;
    }

    // The piece for x, an FCELL value less the shift, whose FCELL rounding
    // is xf; at becomes the value to colour: x, or the end it stands for.
    std::ptrdiff_t piece_fcell(DCELL x, DCELL xf, DCELL &at) const {
        if (m == 0 || !(xf >= fvals[0] && xf <= fvals[m - 1]))  // also NaN
            return -1;
        at = x;
        std::ptrdiff_t k = index.last_rounding_not_above(fvals, xf);
        // Rounding keeps order, so between two roundings lies x between the ends.
        if (fvals[k] != xf)
            return 2 * k + 1;
        // x stands for ends first..k: it is taken into their span.
        if (x >= vals[k]) {
            at = vals[k];
            return 2 * k;
        }
        std::ptrdiff_t first = std::lower_bound(fvals, fvals + k, xf) - fvals;
        if (x <= vals[first]) {
            at = vals[first];
            return 2 * first;
        }
        std::ptrdiff_t j = first + last_not_above(vals + first, k - first + 1, x);
        return vals[j] == x ? 2 * j : 2 * j + 1;
    }

    const Color_Rule *at(DCELL v) const {
        std::ptrdiff_t p = piece(v);
        return p < 0 ? nullptr : rules[p];
    }
};

void build_fp_lookup(Color_Rule_Set &set) {
    std::vector<const Color_Rule *> newest_first;
    std::vector<DCELL> ends;
    for (const Color_Rule *r = set.rules; r != nullptr; r = r->next) {
        newest_first.push_back(r);
        ends.push_back(r->low.value);
        ends.push_back(r->high.value);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const std::size_t m = ends.size();
    const std::size_t pieces = 2 * m - 1;

    // The ends, their FCELL roundings and whether the integer cache may
    // answer for FCELL values (see the top of this file).
    auto *vals = static_cast<DCELL *>(G_calloc(EndIndex::block_size(m), sizeof(DCELL)));
    std::copy(ends.begin(), ends.end(), vals);
    bool whole_fcells_exact = true;
    for (std::size_t k = 0; k < m; ++k) {
        DCELL f = at_fcell_precision(ends[k]);
        vals[m + k] = f;
        if (f != ends[k] && std::floor(f) == f)
            whole_fcells_exact = false;
    }
    vals[2 * m] = whole_fcells_exact ? 1.0 : 0.0;
    EndIndex::build(vals, m);
    // An array of rule pointers, one per piece of the line.
    auto *rules = static_cast<Color_Rule **>(
        G_calloc(pieces, sizeof(Color_Rule *)));  // NOLINT(bugprone-sizeof-expression)

    // Newest rule first, each piece taken once: `next_free` skips pieces
    // already given to a newer rule, so overlapping rules cost no rescans.
    std::vector<std::size_t> next_free(pieces + 1);
    std::iota(next_free.begin(), next_free.end(), std::size_t{0});
    auto first_free_piece = [&](std::size_t p) {
        std::size_t root = p;
        while (next_free[root] != root)
            root = next_free[root];
        while (next_free[p] != root) {
            std::size_t up = next_free[p];
            next_free[p] = root;
            p = up;
        }
        return root;
    };
    for (const Color_Rule *r : newest_first) {
        auto lo = 2 * static_cast<std::size_t>(
                          std::lower_bound(ends.begin(), ends.end(), r->low.value) - ends.begin());
        auto hi = 2 * static_cast<std::size_t>(
                          std::lower_bound(ends.begin(), ends.end(), r->high.value) - ends.begin());
        for (std::size_t p = first_free_piece(lo); p <= hi; p = first_free_piece(p)) {
            rules[p] = const_cast<Color_Rule *>(r);
            next_free[p] = p + 1;
        }
    }
    set.fp_lookup.vals = vals;
    set.fp_lookup.rules = rules;
    set.fp_lookup.count = static_cast<int>(m);
    set.fp_lookup.active = 1;
}

void build_lookup(Color_Rule_Set &set) {
    std::int64_t n = whole_count(set);
    if (n > max_cached_categories)
        n = 0;
    const auto size = static_cast<std::size_t>(n);
    auto *red = static_cast<unsigned char *>(G_calloc(size, 1));
    auto *grn = static_cast<unsigned char *>(G_calloc(size, 1));
    auto *blu = static_cast<unsigned char *>(G_calloc(size, 1));
    auto *set_ = static_cast<unsigned char *>(G_calloc(size, 1));
    const std::int64_t base = n > 0 ? first_whole(set) : 0;
    const Ends ends(set);
    for (std::size_t i = 0; i < size; ++i) {
        auto v = static_cast<DCELL>(base + static_cast<std::int64_t>(i));
        if (const Color_Rule *r = ends.at(v)) {
            Rgb c = color_of(*r, v);
            red[i] = c.r;
            grn[i] = c.g;
            blu[i] = c.b;
            set_[i] = 1;
        }
    }
    set.lookup.red = red;
    set.lookup.grn = grn;
    set.lookup.blu = blu;
    set.lookup.set = set_;
    set.lookup.nalloc = static_cast<int>(n);
    set.lookup.active = 1;
}

void ensure_caches(Color_Rule_Set &set) {
    if (set.rules == nullptr)
        return;
    if (!set.fp_lookup.active)
        build_fp_lookup(set);
    if (!set.lookup.active)
        build_lookup(set);
}

// One rule set, ready for lookup: the integer cache answers for the whole
// values it holds, the break search for everything else.
struct SetView {
    bool empty;                // no rules at all
    std::int64_t base = 0;     // first whole value in the integer cache
    std::int64_t n = 0;        // whole values in it
    bool all_whole = true;     // it holds every whole value of the range
    bool fcell_cache = false;  // it may answer for FCELL values too
    const unsigned char *r = nullptr, *g = nullptr, *b = nullptr, *s = nullptr;
    Ends ends;  // for the values the integer cache leaves

    explicit SetView(Color_Rule_Set &cs) : empty(cs.rules == nullptr) {
        if (empty)
            return;
        ensure_caches(cs);
        n = cs.lookup.nalloc;
        base = n > 0 ? first_whole(cs) : 0;
        all_whole = n == whole_count(cs);
        r = cs.lookup.red;
        g = cs.lookup.grn;
        b = cs.lookup.blu;
        s = cs.lookup.set;
        fcell_cache = cs.fp_lookup.vals[2 * std::ptrdiff_t{cs.fp_lookup.count}] != 0.0;
        ends = Ends(cs);
    }

    bool cached(std::int64_t i, Rgb &out) const {
        if (!s[i])
            return false;
        out = Rgb{r[i], g[i], b[i]};
        return true;
    }

    bool color_whole(std::int64_t x, Rgb &out) const {
        if (empty)
            return false;
        std::int64_t i = x - base;
        if (i >= 0 && i < n)
            return cached(i, out);
        if (all_whole)  // a whole value outside the cache is outside every rule
            return false;
        return color(static_cast<DCELL>(x), out);
    }

    bool color(DCELL x, Rgb &out) const {
        if (empty)
            return false;
        // Whole values take the integer cache; the conversion is only
        // made where it is exact.
        if (n > 0 && x >= static_cast<DCELL>(base) && x < static_cast<DCELL>(base + n)) {
            auto k = static_cast<std::int64_t>(x);
            if (static_cast<DCELL>(k) == x)
                return cached(k - base, out);
        }
        return color_piece(ends.piece(x), x, out);
    }

    // The same for x, an FCELL value less the shift, matched at FCELL
    // precision.
    bool color_fcell(DCELL x, Rgb &out) const {
        if (empty)
            return false;
        const DCELL xf = at_fcell_precision(x);
        if (fcell_cache && xf == x && n > 0 && x >= static_cast<DCELL>(base) &&
            x < static_cast<DCELL>(base + n)) {
            auto k = static_cast<std::int64_t>(x);
            if (static_cast<DCELL>(k) == x)
                return cached(k - base, out);
        }
        DCELL at = x;
        const std::ptrdiff_t p = ends.piece_fcell(x, xf, at);
        return color_piece(p, at, out);
    }

    bool color_piece(std::ptrdiff_t p, DCELL x, Rgb &out) const {
        if (p < 0 || ends.rules[p] == nullptr)
            return false;
        out = color_of(*ends.rules[p], x);
        return true;
    }
};

class Lookup {
public:
    explicit Lookup(Colors &colors)
        : ordinary_(colors.ordinary_rules), modular_(colors.modular_rules), colors_(colors) {
        shift_ = colors.shift;
        whole_shift_ = std::isfinite(shift_) && std::floor(shift_) == shift_ &&
                       std::fabs(shift_) < 2147483648.0;  // CELL - shift stays exact
        ishift_ = whole_shift_ ? static_cast<std::int64_t>(shift_) : 0;
        if (!modular_.empty) {
            mod_lo_ = static_cast<std::int64_t>(colors.modular_rules.min);
            mod_n_ = static_cast<std::int64_t>(colors.modular_rules.max) - mod_lo_ + 1;
        }
        fmin_ = at_fcell_precision(colors.min);
        fmax_ = at_fcell_precision(colors.max);
        null_ = Rgb{colors.null_red, colors.null_grn, colors.null_blu};
        undef_ = Rgb{colors.undef_red, colors.undef_grn, colors.undef_blu};
    }

    // Colour of a non-null value; false when no rule covers it.
    bool color(DCELL v, Rgb &out) const {
        DCELL x = v - shift_;
        if (ordinary_.color(x, out))
            return invert(out);
        if (in_modular_reach(x)) {
            if (modular_.color(wrap(x), out))
                return invert(out);
        }
        return false;
    }

    // The same for an FCELL value, matched at FCELL precision: a value
    // that stands for an end of the table's range is taken into it.
    bool color_fcell(DCELL v, Rgb &out) const {
        DCELL x = v - shift_;
        if (ordinary_.color_fcell(x, out))
            return invert(out);
        if (modular_.empty)
            return false;
        DCELL xf = at_fcell_precision(x);
        if (xf >= fmin_ && xf <= fmax_) {
            x = std::clamp(x, colors_.min, colors_.max);
            if (modular_.color_fcell(wrap(x), out))
                return invert(out);
        }
        return false;
    }

    // The same for a CELL under a whole shift, in integer arithmetic.
    bool color_whole(CELL c, Rgb &out) const {
        std::int64_t x = std::int64_t{c} - ishift_;
        if (ordinary_.color_whole(x, out))
            return invert(out);
        if (in_modular_reach(static_cast<DCELL>(x))) {
            std::int64_t w = x - mod_lo_;
            if (w < 0 || w >= mod_n_) {  // the usual case needs no division
                w %= mod_n_;
                if (w < 0)
                    w += mod_n_;
            }
            if (modular_.color_whole(mod_lo_ + w, out))
                return invert(out);
        }
        return false;
    }

    bool whole_shift() const { return whole_shift_; }
    // The CELL values, from first on, whose colours a packed cache of
    // count words holds, where every other CELL is null or takes the
    // default colour: under a whole shift, with every whole value of the
    // rule sets cached.  False where that cannot be, or where the cache
    // would be too long beside a row of n cells.
    bool packed_span(int n, std::int64_t &first, std::int64_t &count) const {
        if (!whole_shift_ || (!ordinary_.empty && !ordinary_.all_whole) ||
            (!modular_.empty && !modular_.all_whole))
            return false;
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        if (!ordinary_.empty && ordinary_.n > 0) {
            lo = static_cast<double>(ordinary_.base);
            hi = static_cast<double>(ordinary_.base + ordinary_.n - 1);
        }
        if (!modular_.empty) {  // NaN ends leave the modular rules unused
            lo = std::min(lo, std::ceil(colors_.min));
            hi = std::max(hi, std::floor(colors_.max));
        }
        lo = std::max(lo + static_cast<double>(ishift_), INT_MIN + 1.0);
        hi = std::min(hi + static_cast<double>(ishift_), static_cast<double>(INT_MAX));
        const double values = hi - lo + 1.0;
        if (!(values > 0.0)) {  // no CELL takes a rule's colour
            first = count = 0;
            return true;
        }
        if (values * static_cast<double>(min_cells_per_packed_value) > n)
            return false;
        first = static_cast<std::int64_t>(lo);
        count = static_cast<std::int64_t>(values);
        return true;
    }
    Rgb null_color() const { return null_; }
    Rgb default_color() const { return undef_; }

private:
    DCELL wrap(DCELL x) const {
        auto lo = static_cast<DCELL>(mod_lo_);
        auto n = static_cast<DCELL>(mod_n_);
        if (x >= lo && x < lo + n)  // the usual case, and fmod is slow
            return x;
        DCELL w = std::fmod(x - lo, n);
        return lo + (w < 0 ? w + n : w);
    }
    bool in_modular_reach(DCELL x) const {
        return !modular_.empty && x >= colors_.min && x <= colors_.max;
    }
    bool invert(Rgb &c) const {
        if (colors_.inverted) {
            c.r = static_cast<unsigned char>(255 - c.r);
            c.g = static_cast<unsigned char>(255 - c.g);
            c.b = static_cast<unsigned char>(255 - c.b);
        }
        return true;
    }

    SetView ordinary_;
    SetView modular_;
    const Colors &colors_;
    DCELL shift_ = 0.0;
    DCELL fmin_ = 0.0, fmax_ = -1.0;  // the table's range at FCELL precision
    bool whole_shift_ = false;
    std::int64_t ishift_ = 0;
    std::int64_t mod_lo_ = 0;
    std::int64_t mod_n_ = 1;
    Rgb null_{}, undef_{};
};

struct RowColors {
    unsigned char *red, *grn, *blu, *set;
    void put(int i, Rgb c, unsigned char s) const {
        red[i] = c.r;
        grn[i] = c.g;
        blu[i] = c.b;
        if (set != nullptr)
            set[i] = s;
    }
};

// The usual floating table, a ramp of a few ordinary rules and no modular
// ones.  Neighbouring cells of a map mostly lie between the same two
// ends, so the piece of the last value is tried first and the search is
// made only when the value has left it; no integer cache is consulted (it
// holds the same colours).  FCELL values take this road only where
// matching at FCELL precision is exact matching: no shift, and every end
// an FCELL value itself.
constexpr int max_ramp_ends = 32;

struct Ramp {
    const DCELL *ends = nullptr;
    std::ptrdiff_t m = 0;
    Piece pieces[2 * max_ramp_ends - 1];
    bool covered[2 * max_ramp_ends - 1];  // a rule is in force on the piece
    DCELL shift = 0.0;
    unsigned char flip = 0;  // 255 when inverted: 255 - c is 255 ^ c
    Rgb null{}, undef{};

    // False when the table is not such a ramp for cells of type T.
    template <class T>
    bool take(Colors &colors) {
        Color_Rule_Set &set = colors.ordinary_rules;
        if (colors.modular_rules.rules != nullptr || set.rules == nullptr)
            return false;
        ensure_caches(set);
        m = set.fp_lookup.count;
        if (m < 2 || m > max_ramp_ends)
            return false;
        ends = set.fp_lookup.vals;
        shift = colors.shift;
        if constexpr (std::is_same_v<T, FCELL>) {
            if (shift != 0.0 || !std::equal(ends, ends + m, ends + m))
                return false;
        }
        flip = colors.inverted ? 255 : 0;
        null = Rgb{colors.null_red, colors.null_grn, colors.null_blu};
        undef = Rgb{colors.undef_red, colors.undef_grn, colors.undef_blu};
        for (std::ptrdiff_t p = 0; p < 2 * m - 1; ++p) {
            const Color_Rule *rule = set.fp_lookup.rules[p];
            covered[p] = rule != nullptr;
            if (rule != nullptr)
                pieces[p] = piece_of(*rule);
        }
        return true;
    }

    // The piece of x, -1 where no rule covers it.  k is the last value's
    // interval, from ends[k] to ends[k + 1] (k from 0 to m - 2).
    std::ptrdiff_t piece_at(DCELL x, std::ptrdiff_t &k) const {
        std::ptrdiff_t p = 0;
        if (x >= ends[k] && x < ends[k + 1]) {
            p = ends[k] == x ? 2 * k : 2 * k + 1;
        } else {
            if (!(x >= ends[0] && x <= ends[m - 1]))  // also NaN
                return -1;
            std::ptrdiff_t j = last_not_above(ends, m, x);
            if (j == m - 1)  // the top end
                return covered[2 * j] ? 2 * j : -1;
            k = j;
            p = ends[k] == x ? 2 * k : 2 * k + 1;
        }
        return covered[p] ? p : -1;
    }
};

// Cells 0..n-1 all lie strictly inside one piece: its colours in a loop
// that the compiler turns into vector code.
// On x86-64 the loop is built twice, for the vectors of every such
// processor and for those of AVX2 (twice as wide), and the loader picks
// (an indirect function, which the GNU C library provides).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GLIBC__)
#define TOVAK_VECTOR_CLONES gnu::target_clones("avx2", "default")
#else
#define TOVAK_VECTOR_CLONES
#endif

template <class T>
[[gnu::always_inline]] inline void
color_run_of(const T *__restrict cells, int n, const Piece &p, DCELL shift, unsigned char flip,
             unsigned char *__restrict red, unsigned char *__restrict grn,
             unsigned char *__restrict blu) {
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        const Rgb c = color_at(p, static_cast<DCELL>(cells[i]) - shift);
        red[i] = static_cast<unsigned char>(c.r ^ flip);
        grn[i] = static_cast<unsigned char>(c.g ^ flip);
        blu[i] = static_cast<unsigned char>(c.b ^ flip);
    }
}

[[TOVAK_VECTOR_CLONES]] void color_run(const FCELL *__restrict cells, int n, const Piece &p,
                                       DCELL shift, unsigned char flip,
                                       unsigned char *__restrict red, unsigned char *__restrict grn,
                                       unsigned char *__restrict blu) {
    color_run_of(cells, n, p, shift, flip, red, grn, blu);
}

[[TOVAK_VECTOR_CLONES]] void color_run(const DCELL *__restrict cells, int n, const Piece &p,
                                       DCELL shift, unsigned char flip,
                                       unsigned char *__restrict red, unsigned char *__restrict grn,
                                       unsigned char *__restrict blu) {
    color_run_of(cells, n, p, shift, flip, red, grn, blu);
}

// The end of the run of cells from i on whose values, less the shift, lie
// strictly between lo and hi; whole blocks are tested without branches.
// FCELL rows come here with no shift and ends that are FCELL values or lie
// beyond the FCELL range (where the infinities stand for them), so they
// are compared as they are.
template <class T>
int run_end(const T *cells, int i, int n, DCELL lo, DCELL hi, DCELL shift) {
    auto bound = [](DCELL v) -> T {
        if constexpr (std::is_same_v<T, FCELL>) {
            if (std::fabs(v) > FLT_MAX)
                return v > 0 ? HUGE_VALF : -HUGE_VALF;
        }
        return static_cast<T>(v);
    };
    const T l = bound(lo), h = bound(hi);
    auto inside = [&](T c) {
        if constexpr (std::is_same_v<T, FCELL>)
            return c > l && c < h;
        else
            return c - shift > l && c - shift < h;
    };
    constexpr int block = 16;
    for (; i + block <= n; i += block) {
        int count = 0;
#pragma omp simd reduction(+ : count)
        for (int q = 0; q < block; ++q)
            count += static_cast<int>(inside(cells[i + q]));
        if (count != block)
            break;
    }
    while (i < n && inside(cells[i]))
        ++i;
    return i;
}

template <class T>
void color_ramp_row(const T *cells, int n, const Ramp &ramp, const RowColors &out) {
    std::ptrdiff_t k = 0;
    for (int i = 0; i < n; ++i) {
        auto v = static_cast<DCELL>(cells[i]);
        if (std::isnan(v)) {
            out.put(i, ramp.null, 0);
            continue;
        }
        const DCELL x = v - ramp.shift;
        // A run of cells inside the last value's piece goes at once.
        if (x > ramp.ends[k] && x < ramp.ends[k + 1] && ramp.covered[2 * k + 1]) {
            const int j = run_end(cells, i + 1, n, ramp.ends[k], ramp.ends[k + 1], ramp.shift);
            color_run(cells + i, j - i, ramp.pieces[2 * k + 1], ramp.shift, ramp.flip, out.red + i,
                      out.grn + i, out.blu + i);
            if (out.set != nullptr)
                std::memset(out.set + i, 1, static_cast<std::size_t>(j - i));
            i = j - 1;
            continue;
        }
        const std::ptrdiff_t p = ramp.piece_at(x, k);
        if (p < 0) {
            out.put(i, ramp.undef, 0);
            continue;
        }
        Rgb c = color_at(ramp.pieces[p], x);
        out.put(i,
                Rgb{static_cast<unsigned char>(c.r ^ ramp.flip),
                    static_cast<unsigned char>(c.g ^ ramp.flip),
                    static_cast<unsigned char>(c.b ^ ramp.flip)},
                1);
    }
}

// FCELL values are matched at FCELL precision, DCELL values exactly.
template <class T>
bool color_as(const Lookup &look, DCELL v, Rgb &c) {
    if constexpr (std::is_same_v<T, FCELL>)
        return look.color_fcell(v, c);
    else
        return look.color(v, c);
}

template <class T>
void color_fp_row(const T *cells, int n, const Lookup &look, const RowColors &out) {
    for (int i = 0; i < n; ++i) {
        auto v = static_cast<DCELL>(cells[i]);
        Rgb c;
        if (std::isnan(v))
            out.put(i, look.null_color(), 0);
        else if (color_as<T>(look, v, c))
            out.put(i, c, 1);
        else
            out.put(i, look.default_color(), 0);
    }
}

// CELL values under a whole shift, where the integer caches hold every
// whole value of the rule sets (the grey scale, random colours, most
// tables of categories): four byte stores a cell would bound the loop, so
// a row long beside the caches first packs the colour of each whole value
// that a rule may cover into one word (red, green, blue and the set flag,
// inverted already, then the null and the default colour), takes one word
// a cell and writes the components sixteen cells at a time.  Packing costs
// a lookup a value: it pays where the row has several cells a value.
std::uint32_t pack(Rgb c, unsigned char set) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 |
           std::uint32_t{set} << 24;
}

// The packed colours, kept from call to call so that the vector only grows.
std::vector<std::uint32_t> packed;

void color_packed_row(const CELL *cells, int n, std::int64_t first, std::uint64_t count,
                      const RowColors &out) {
    const std::uint32_t *t = packed.data();
    auto at = [&](int i) {
        const CELL c = cells[i];
        const auto j = static_cast<std::uint64_t>(std::int64_t{c} - first);
        return t[j < count ? j : c == cell_null ? count : count + 1];
    };
    int i = 0;
#if defined(__SSE2__)
    // Four words of four cells each, then bytes unpacked until each
    // component's sixteen bytes lie together.
    auto quad = [&](int k) {
        return _mm_setr_epi32(static_cast<int>(at(k)), static_cast<int>(at(k + 1)),
                              static_cast<int>(at(k + 2)), static_cast<int>(at(k + 3)));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i a = quad(i), b = quad(i + 4), c = quad(i + 8), d = quad(i + 12);
        const __m128i ab0 = _mm_unpacklo_epi8(a, b), ab1 = _mm_unpackhi_epi8(a, b);
        const __m128i cd0 = _mm_unpacklo_epi8(c, d), cd1 = _mm_unpackhi_epi8(c, d);
        const __m128i lo0 = _mm_unpacklo_epi8(ab0, ab1), lo1 = _mm_unpackhi_epi8(ab0, ab1);
        const __m128i hi0 = _mm_unpacklo_epi8(cd0, cd1), hi1 = _mm_unpackhi_epi8(cd0, cd1);
        const __m128i rg_lo = _mm_unpacklo_epi8(lo0, lo1), bs_lo = _mm_unpackhi_epi8(lo0, lo1);
        const __m128i rg_hi = _mm_unpacklo_epi8(hi0, hi1), bs_hi = _mm_unpackhi_epi8(hi0, hi1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out.red + i), _mm_unpacklo_epi64(rg_lo, rg_hi));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out.grn + i), _mm_unpackhi_epi64(rg_lo, rg_hi));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out.blu + i), _mm_unpacklo_epi64(bs_lo, bs_hi));
        if (out.set != nullptr)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out.set + i),
                             _mm_unpackhi_epi64(bs_lo, bs_hi));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t w = at(i);
        out.red[i] = static_cast<unsigned char>(w);
        out.grn[i] = static_cast<unsigned char>(w >> 8);
        out.blu[i] = static_cast<unsigned char>(w >> 16);
        if (out.set != nullptr)
            out.set[i] = static_cast<unsigned char>(w >> 24);
    }
}

void color_packed_cells(const CELL *cells, int n, const Lookup &look, std::int64_t first,
                        std::int64_t count, const RowColors &out) {
    const Rgb undef = look.default_color();
    packed.resize(static_cast<std::size_t>(count) + 2);
    for (std::int64_t k = 0; k < count; ++k) {
        Rgb c;
        packed[static_cast<std::size_t>(k)] =
            look.color_whole(static_cast<CELL>(first + k), c) ? pack(c, 1) : pack(undef, 0);
    }
    packed[static_cast<std::size_t>(count)] = pack(look.null_color(), 0);
    packed[static_cast<std::size_t>(count) + 1] = pack(undef, 0);
    color_packed_row(cells, n, first, static_cast<std::uint64_t>(count), out);
}

void color_cell_row(const CELL *cells, int n, const Lookup &look, const RowColors &out, bool fast) {
    std::int64_t first = 0, count = 0;
    if (fast && look.packed_span(n, first, count)) {
        color_packed_cells(cells, n, look, first, count, out);
        return;
    }
    if (!look.whole_shift()) {
        // A fractional shift moves CELL values between whole values.
        for (int i = 0; i < n; ++i) {
            Rgb c;
            if (cells[i] == cell_null)
                out.put(i, look.null_color(), 0);
            else if (look.color(static_cast<DCELL>(cells[i]), c))
                out.put(i, c, 1);
            else
                out.put(i, look.default_color(), 0);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        Rgb c;
        if (cells[i] == cell_null)
            out.put(i, look.null_color(), 0);
        else if (look.color_whole(cells[i], c))
            out.put(i, c, 1);
        else
            out.put(i, look.default_color(), 0);
    }
}

// One row through the general lookup, or through the fast paths above
// where they apply; both give the same colours to the last bit.
void color_row(const void *raster, const RowColors &out, int n, Colors &colors, RASTER_MAP_TYPE type,
               bool fast) {
    if (fast && type != CELL_TYPE) {
        Ramp ramp;
        if (type == FCELL_TYPE && ramp.take<FCELL>(colors)) {
            color_ramp_row(static_cast<const FCELL *>(raster), n, ramp, out);
            return;
        }
        if (type == DCELL_TYPE && ramp.take<DCELL>(colors)) {
            color_ramp_row(static_cast<const DCELL *>(raster), n, ramp, out);
            return;
        }
    }
    Lookup look(colors);
    switch (type) {
    case CELL_TYPE:
        color_cell_row(static_cast<const CELL *>(raster), n, look, out, fast);
        break;
    case FCELL_TYPE:
        color_fp_row(static_cast<const FCELL *>(raster), n, look, out);
        break;
    default:
        color_fp_row(static_cast<const DCELL *>(raster), n, look, out);
        break;
    }
}

// red, grn, blu and set are the caller's output arrays.
// NOLINTBEGIN(readability-non-const-parameter)
int lookup_raster_colors(const void *raster, unsigned char *red, unsigned char *grn,
                         unsigned char *blu, unsigned char *set, int n, struct Colors *colors,
                         RASTER_MAP_TYPE type) {
    // NOLINTEND(readability-non-const-parameter)
    if (type != CELL_TYPE && type != FCELL_TYPE && type != DCELL_TYPE)
        return -1;
    if (n <= 0)
        return 0;
    color_row(raster, RowColors{red, grn, blu, set}, n, *colors, type, true);
    return 0;
}

}  // namespace

extern "C" {

// Building the lookup caches allocates: running out of memory there is the
// fatal error of the allocators, never an exception in the caller.
int G_lookup_raster_colors(const void *raster, unsigned char *red, unsigned char *grn,
                           unsigned char *blu, unsigned char *set, int n, struct Colors *colors,
                           RASTER_MAP_TYPE type) {
    return tovak::guarded(-1, [&] {
        return lookup_raster_colors(raster, red, grn, blu, set, n, colors, type);
    });
}

// One value takes the general lookup: it is the reference that the row
// paths are tested against.
int G_get_d_raster_color(const DCELL *val, int *red, int *grn, int *blu, struct Colors *colors) {
    return tovak::guarded(0, [&] {
        unsigned char r, g, b, s;
        color_row(val, RowColors{&r, &g, &b, &s}, 1, *colors, DCELL_TYPE, false);
        *red = r;
        *grn = g;
        *blu = b;
        return static_cast<int>(s);
    });
}

}  // extern "C"
