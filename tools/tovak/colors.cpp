// A map's colour table for the commands.
#include <cstdio>
#include <memory>
#include <string>

#include "colors.hpp"

namespace tovak::tool {

// G_init_colors here and G_free_colors in the destructor frame the life of colors_.
ColorTable::ColorTable() { G_init_colors(&colors_); }

ColorTable::~ColorTable() { G_free_colors(&colors_); }

std::unique_ptr<ColorTable> ColorTable::read(const std::string &map, const std::string &mapset) {
    auto t = std::make_unique<ColorTable>();
    // A negative result is an error, 0 means the map has no colour table, and anything else is a
    // table.
    int got = G_read_colors(map.c_str(), mapset.c_str(), &t->colors_);
    if (got < 0)
        fail("cannot read the colour table of <%s@%s>: %s", map.c_str(), mapset.c_str(),
             G_last_error());
    if (got == 0)
        return nullptr;
    return t;
}

std::unique_ptr<ColorTable> ColorTable::for_render(const std::string &map, const std::string &mapset,
                                                   const std::string &ramp, const std::string &rules,
                                                   DCELL min, DCELL max) {
    auto t = std::make_unique<ColorTable>();
    // The order of choice is a named ramp, then a rules file, then the map's own table; min and
    // max give the range only to the first two.
    if (!ramp.empty()) {
        if (G_make_named_ramp_colors(&t->colors_, ramp.c_str(), min, max) != 1)
            fail("%s", G_last_error());
    } else if (!rules.empty()) {
        // The unique_ptr with fclose closes the rules file on every way out of this branch.
        std::unique_ptr<FILE, int (*)(FILE *)> fp(std::fopen(rules.c_str(), "r"), &std::fclose);
        if (!fp)
            fail("cannot open the rules file %s", rules.c_str());
        if (G_read_color_rules(&t->colors_, fp.get(), min, max) != 1)
            fail("%s: %s", rules.c_str(), G_last_error());
    } else if (G_read_colors(map.c_str(), mapset.c_str(), &t->colors_) < 0) {
        fail("cannot read the colour table of <%s@%s>: %s", map.c_str(), mapset.c_str(),
             G_last_error());
    }
    return t;
}

std::unique_ptr<ColorTable> ColorTable::from_palette(const GDALColorTable &palette) {
    auto t = std::make_unique<ColorTable>();
    for (int i = 0; i < palette.GetColorEntryCount(); ++i) {
        const GDALColorEntry *e = palette.GetColorEntry(i);
        const DCELL v = i;
        // Each entry i becomes a rule from i to i with a single colour, so only the whole values
        // from 0 to count-1 are coloured; alpha is dropped.
        G_add_d_raster_color_rule(&v, e->c1, e->c2, e->c3, &v, e->c1, e->c2, e->c3, &t->colors_);
    }
    return t;
}

void ColorTable::write(const std::string &map) const {
    // The table is written to the current mapset, not to the mapset the map was read from.
    if (G_write_colors(map.c_str(), G_mapset(), &colors_) < 0)
        fail("cannot write the colour table of <%s>: %s", map.c_str(), G_last_error());
}

void ColorTable::to_palette(GDALRasterBand &band, int entries) {
    GDALColorTable palette;
    // Values 0 to entries-1 are looked up one at a time, and every entry is given alpha 255.
    for (int i = 0; i < entries; ++i) {
        int r = 0, g = 0, b = 0;
        const DCELL v = i;
        G_get_d_raster_color(&v, &r, &g, &b, &colors_);
        GDALColorEntry e{static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 255};
        palette.SetColorEntry(i, &e);
    }
    band.SetColorTable(&palette);
    band.SetColorInterpretation(GCI_PaletteIndex);
}

}  // namespace tovak::tool
