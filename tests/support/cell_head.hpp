// cell_head.hpp - the one way for tests to build a Cell_head: a grid of
// rows x cols cells whose south and east edges follow from its north-west
// corner and its resolutions, so that a record is consistent unless a test
// spoils it on purpose afterwards.
//
//     Cell_head w = grid(2, 3);                       // 10-unit cells at (0, 1000)
//     Cell_head h = grid(15, 24).res(10, 12.5).corner(250, 100).proj(1, 0).format(0, 1);
#ifndef TOVAK_CELL_HEAD_HPP
#define TOVAK_CELL_HEAD_HPP

#include "gis.h"

namespace tovak::testing {

class Grid {
public:
    Grid(int rows, int cols, double res, double north, double west) {
        h_.rows = rows;
        h_.cols = cols;
        h_.ns_res = h_.ew_res = res;
        h_.north = north;
        h_.west = west;
        h_.proj = PROJECTION_UTM;
        h_.zone = 32;
    }
    Grid &res(double ns_res, double ew_res) {
        h_.ns_res = ns_res;
        h_.ew_res = ew_res;
        return *this;
    }
    Grid &corner(double north, double west) {
        h_.north = north;
        h_.west = west;
        return *this;
    }
    Grid &proj(int proj, int zone) {
        h_.proj = proj;
        h_.zone = zone;
        return *this;
    }
    Grid &format(int format, int compressed) {
        h_.format = format;
        h_.compressed = compressed;
        return *this;
    }

    Cell_head get() const {
        Cell_head h = h_;
        h.south = h.north - h.rows * h.ns_res;
        h.east = h.west + h.cols * h.ew_res;
        return h;
    }
    // Implicit, so that a builder stands wherever a Cell_head is wanted.
    operator Cell_head() const { return get(); }

private:
    Cell_head h_{};
};

// rows x cols cells of res units, north-west corner at (west, north), under
// UTM zone 32, format 0 and no compression.
inline Grid grid(int rows, int cols, double res = 10, double north = 1000, double west = 0) {
    return {rows, cols, res, north, west};
}

}  // namespace tovak::testing

#endif
