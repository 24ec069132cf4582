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
// FCELL other than itself), else 0.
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

#include "gis.h"
#include "internal.hpp"

namespace {

constexpr std::int64_t max_cached_categories = std::int64_t{1} << 20;

// The null cells of the raster rows: the smallest CELL, and NaN for FCELL
// and DCELL.  Any NaN is taken as null, since no rule can colour it.
constexpr CELL cell_null = INT_MIN;

struct Rgb {
    unsigned char r, g, b;
};

unsigned char mix(unsigned char c1, unsigned char c2, double t) {
    // With t in 0..1 the sum is at least 0.5, so truncation is the floor
    // (and much cheaper than a call of floor).
    return static_cast<unsigned char>(static_cast<int>(c1 + (c2 - c1) * t + 0.5));  // NOLINT(bugprone-incorrect-roundings)
}

Rgb colour_of(const Color_Rule &rule, DCELL v) {
    double span = rule.high.value - rule.low.value;
    double t = span > 0.0 ? (v - rule.low.value) / span : 0.0;
    // Ends far apart can overflow the span; keep t a fraction.
    if (!(t >= 0.0))
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    return Rgb{mix(rule.low.red, rule.high.red, t), mix(rule.low.grn, rule.high.grn, t),
               mix(rule.low.blu, rule.high.blu, t)};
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

const Color_Rule *rule_at(const Color_Rule_Set &set, DCELL v) {
    const auto &fp = set.fp_lookup;
    if (!fp.active || fp.count == 0)
        return nullptr;
    const DCELL *vals = fp.vals;
    if (!(v >= vals[0] && v <= vals[fp.count - 1]))  // also NaN
        return nullptr;
    std::ptrdiff_t k = last_not_above(vals, fp.count, v);
    return fp.rules[vals[k] == v ? 2 * k : 2 * k + 1];
}

// The rule for x, an FCELL value less the shift, whose FCELL rounding is
// xf; at becomes the value to colour: x, or the end it stands for.
const Color_Rule *rule_at_fcell(const Color_Rule_Set &set, DCELL x, DCELL xf, DCELL &at) {
    const auto &fp = set.fp_lookup;
    if (!fp.active || fp.count == 0)
        return nullptr;
    const std::ptrdiff_t m = fp.count;
    const DCELL *vals = fp.vals;
    const DCELL *fvals = fp.vals + m;
    if (!(xf >= fvals[0] && xf <= fvals[m - 1]))  // also NaN
        return nullptr;
    at = x;
    std::ptrdiff_t k = last_not_above(fvals, m, xf);
    // Rounding keeps order, so between two roundings lies x between the ends.
    if (fvals[k] != xf)
        return fp.rules[2 * k + 1];
    // x stands for ends first..k: it is taken into their span.
    if (x >= vals[k]) {
        at = vals[k];
        return fp.rules[2 * k];
    }
    std::ptrdiff_t first = std::lower_bound(fvals, fvals + k, xf) - fvals;
    if (x <= vals[first]) {
        at = vals[first];
        return fp.rules[2 * first];
    }
    std::ptrdiff_t j = first + last_not_above(vals + first, k - first + 1, x);
    return fp.rules[vals[j] == x ? 2 * j : 2 * j + 1];
}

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
    auto *vals = static_cast<DCELL *>(G_calloc(2 * m + 1, sizeof(DCELL)));
    std::copy(ends.begin(), ends.end(), vals);
    bool whole_fcells_exact = true;
    for (std::size_t k = 0; k < m; ++k) {
        DCELL f = at_fcell_precision(ends[k]);
        vals[m + k] = f;
        if (f != ends[k] && std::floor(f) == f)
            whole_fcells_exact = false;
    }
    vals[2 * m] = whole_fcells_exact ? 1.0 : 0.0;
    // An array of rule pointers, one per piece of the line.
    auto *rules = static_cast<Color_Rule **>(G_calloc(pieces, sizeof(Color_Rule *)));  // NOLINT(bugprone-sizeof-expression)

    // Newest rule first, each piece taken once: `next_free` skips pieces
    // already given to a newer rule, so overlapping rules cost no rescans.
    std::vector<std::size_t> next_free(pieces + 1);
    std::iota(next_free.begin(), next_free.end(), std::size_t{0});
    auto find = [&](std::size_t p) {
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
        for (std::size_t p = find(lo); p <= hi; p = find(p)) {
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
    for (std::size_t i = 0; i < size; ++i) {
        auto v = static_cast<DCELL>(base + static_cast<std::int64_t>(i));
        if (const Color_Rule *r = rule_at(set, v)) {
            Rgb c = colour_of(*r, v);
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
    const Color_Rule_Set *set;
    bool empty;                 // no rules at all
    std::int64_t base = 0;      // first whole value in the integer cache
    std::int64_t n = 0;         // whole values in it
    bool all_whole = true;      // it holds every whole value of the range
    bool fcell_cache = false;   // it may answer for FCELL values too
    const unsigned char *r = nullptr, *g = nullptr, *b = nullptr, *s = nullptr;

    explicit SetView(Color_Rule_Set &cs) : set(&cs), empty(cs.rules == nullptr) {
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
    }

    bool cached(std::int64_t i, Rgb &out) const {
        if (!s[i])
            return false;
        out = Rgb{r[i], g[i], b[i]};
        return true;
    }

    bool colour_whole(std::int64_t x, Rgb &out) const {
        if (empty)
            return false;
        std::int64_t i = x - base;
        if (i >= 0 && i < n)
            return cached(i, out);
        if (all_whole)  // a whole value outside the cache is outside every rule
            return false;
        return colour(static_cast<DCELL>(x), out);
    }

    bool colour(DCELL x, Rgb &out) const {
        if (empty)
            return false;
        // Whole values take the integer cache; the conversion is only
        // made where it is exact.
        if (n > 0 && x >= static_cast<DCELL>(base) && x < static_cast<DCELL>(base + n)) {
            auto k = static_cast<std::int64_t>(x);
            if (static_cast<DCELL>(k) == x)
                return cached(k - base, out);
        }
        const Color_Rule *rule = rule_at(*set, x);
        if (rule == nullptr)
            return false;
        out = colour_of(*rule, x);
        return true;
    }

    // The same for x, an FCELL value less the shift, matched at FCELL
    // precision.
    bool colour_fcell(DCELL x, Rgb &out) const {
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
        const Color_Rule *rule = rule_at_fcell(*set, x, xf, at);
        if (rule == nullptr)
            return false;
        out = colour_of(*rule, at);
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
    bool colour(DCELL v, Rgb &out) const {
        DCELL x = v - shift_;
        if (ordinary_.colour(x, out))
            return invert(out);
        if (in_modular_reach(x)) {
            if (modular_.colour(wrap(x), out))
                return invert(out);
        }
        return false;
    }

    // The same for an FCELL value, matched at FCELL precision: a value
    // that stands for an end of the table's range is taken into it.
    bool colour_fcell(DCELL v, Rgb &out) const {
        DCELL x = v - shift_;
        if (ordinary_.colour_fcell(x, out))
            return invert(out);
        if (modular_.empty)
            return false;
        DCELL xf = at_fcell_precision(x);
        if (xf >= fmin_ && xf <= fmax_) {
            x = std::clamp(x, colors_.min, colors_.max);
            if (modular_.colour_fcell(wrap(x), out))
                return invert(out);
        }
        return false;
    }

    // The same for a CELL under a whole shift, in integer arithmetic.
    bool colour_whole(CELL c, Rgb &out) const {
        std::int64_t x = std::int64_t{c} - ishift_;
        if (ordinary_.colour_whole(x, out))
            return invert(out);
        if (in_modular_reach(static_cast<DCELL>(x))) {
            std::int64_t w = (x - mod_lo_) % mod_n_;
            if (w < 0)
                w += mod_n_;
            if (modular_.colour_whole(mod_lo_ + w, out))
                return invert(out);
        }
        return false;
    }

    bool whole_shift() const { return whole_shift_; }
    Rgb null_colour() const { return null_; }
    Rgb default_colour() const { return undef_; }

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

struct Out {
    unsigned char *red, *grn, *blu, *set;
    void put(int i, Rgb c, unsigned char s) const {
        red[i] = c.r;
        grn[i] = c.g;
        blu[i] = c.b;
        if (set != nullptr)
            set[i] = s;
    }
};

template <class T>
void colour_fp_row(const T *cells, int n, const Lookup &look, const Out &out) {
    for (int i = 0; i < n; ++i) {
        auto v = static_cast<DCELL>(cells[i]);
        if (std::isnan(v)) {
            out.put(i, look.null_colour(), 0);
            continue;
        }
        Rgb c;
        bool covered;
        if constexpr (std::is_same_v<T, FCELL>)
            covered = look.colour_fcell(v, c);
        else
            covered = look.colour(v, c);
        if (covered)
            out.put(i, c, 1);
        else
            out.put(i, look.default_colour(), 0);
    }
}

void colour_cell_row(const CELL *cells, int n, const Lookup &look, const Out &out) {
    if (!look.whole_shift()) {
        // A fractional shift moves CELL values between whole values.
        for (int i = 0; i < n; ++i) {
            Rgb c;
            if (cells[i] == cell_null)
                out.put(i, look.null_colour(), 0);
            else if (look.colour(static_cast<DCELL>(cells[i]), c))
                out.put(i, c, 1);
            else
                out.put(i, look.default_colour(), 0);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        Rgb c;
        if (cells[i] == cell_null)
            out.put(i, look.null_colour(), 0);
        else if (look.colour_whole(cells[i], c))
            out.put(i, c, 1);
        else
            out.put(i, look.default_colour(), 0);
    }
}

// red, grn, blu and set are the caller's output arrays.
// NOLINTBEGIN(readability-non-const-parameter)
int lookup_raster_colors(const void *raster, unsigned char *red, unsigned char *grn,
                         unsigned char *blu, unsigned char *set, int n,
                         struct Colors *colors, RASTER_MAP_TYPE type) {
    // NOLINTEND(readability-non-const-parameter)
    if (type != CELL_TYPE && type != FCELL_TYPE && type != DCELL_TYPE)
        return -1;
    if (n <= 0)
        return 0;
    Lookup look(*colors);
    Out out{red, grn, blu, set};
    switch (type) {
    case CELL_TYPE:
        colour_cell_row(static_cast<const CELL *>(raster), n, look, out);
        break;
    case FCELL_TYPE:
        colour_fp_row(static_cast<const FCELL *>(raster), n, look, out);
        break;
    default:
        colour_fp_row(static_cast<const DCELL *>(raster), n, look, out);
        break;
    }
    return 0;
}

}  // namespace

extern "C" {

// Building the lookup caches allocates: running out of memory there is the
// fatal error of the allocators, never an exception in the caller.
int G_lookup_raster_colors(const void *raster, unsigned char *red, unsigned char *grn,
                           unsigned char *blu, unsigned char *set, int n,
                           struct Colors *colors, RASTER_MAP_TYPE type) {
    return tovak::guarded(-1, [&] {
        return lookup_raster_colors(raster, red, grn, blu, set, n, colors, type);
    });
}

int G_get_d_raster_color(const DCELL *val, int *red, int *grn, int *blu,
                         struct Colors *colors) {
    return tovak::guarded(0, [&] {
        unsigned char r, g, b, s;
        G_lookup_raster_colors(val, &r, &g, &b, &s, 1, colors, DCELL_TYPE);
        *red = r;
        *grn = g;
        *blu = b;
        return static_cast<int>(s);
    });
}

}  // extern "C"
