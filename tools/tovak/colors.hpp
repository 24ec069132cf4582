// colors.hpp - a map's colour table for the commands: read from the
// database, written there from a file's palette, and given to a file.
#ifndef TOVAK_TOOL_COLORS_HPP
#define TOVAK_TOOL_COLORS_HPP

#include <gdal_priv.h>

#include <memory>
#include <string>

#include "commands.hpp"

namespace tovak::tool {

class ColorTable {
public:
    ColorTable();
    ~ColorTable();
    ColorTable(const ColorTable &) = delete;
    ColorTable &operator=(const ColorTable &) = delete;

    // The colour file of a map, or null when it has none.
    static std::unique_ptr<ColorTable> read(const std::string &map, const std::string &mapset);
    // The colours of a render: a ready ramp, a rules file, or the map's own
    // table (a grey scale over [min, max] when it has none).
    static std::unique_ptr<ColorTable> for_render(const std::string &map, const std::string &mapset,
                                                  const std::string &ramp, const std::string &rules,
                                                  DCELL min, DCELL max);
    // A file's palette as the rules of a table.
    static std::unique_ptr<ColorTable> from_palette(const GDALColorTable &palette);

    // Stores the table as the colour file of map in the current mapset.
    void write(const std::string &map) const;
    // The colours of values 0..entries-1 as band's palette.
    void to_palette(GDALRasterBand &band, int entries);
    Colors &colors() { return colors_; }

private:
    Colors colors_{};
};

}  // namespace tovak::tool

#endif
