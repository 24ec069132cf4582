// wr_cellhd: a Cell_head as the text of a window or raster header file.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "gis.h"
#include "text.hpp"

// Ten lines in the window form; two more ("format:", "compressed:") in the
// raster header form.  Coordinates take the record's own projection.
extern "C" int G__write_Cell_head(FILE *fd, const struct Cell_head *cellhd, int is_cellhd) {
    char buf[1024];
    std::fprintf(fd, "proj:       %d\n", cellhd->proj);
    std::fprintf(fd, "zone:       %d\n", cellhd->zone);
    G_format_northing(cellhd->north, buf, cellhd->proj);
    std::fprintf(fd, "north:      %s\n", buf);
    G_format_northing(cellhd->south, buf, cellhd->proj);
    std::fprintf(fd, "south:      %s\n", buf);
    G_format_easting(cellhd->east, buf, cellhd->proj);
    std::fprintf(fd, "east:       %s\n", buf);
    G_format_easting(cellhd->west, buf, cellhd->proj);
    std::fprintf(fd, "west:       %s\n", buf);
    std::fprintf(fd, "cols:       %d\n", cellhd->cols);
    std::fprintf(fd, "rows:       %d\n", cellhd->rows);
    G_format_resolution(cellhd->ew_res, buf, cellhd->proj);
    std::fprintf(fd, "e-w resol:  %s\n", buf);
    G_format_resolution(cellhd->ns_res, buf, cellhd->proj);
    std::fprintf(fd, "n-s resol:  %s\n", buf);
    if (is_cellhd) {
        std::fprintf(fd, "format:     %d\n", cellhd->format);
        std::fprintf(fd, "compressed: %d\n", cellhd->compressed);
    }
    return 1;
}

std::string tovak::cell_head_text(const struct Cell_head &cellhd, bool raster_form) {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *fp = open_memstream(&text, &size);
    if (!fp)
        throw std::bad_alloc();
    G__write_Cell_head(fp, &cellhd, raster_form ? 1 : 0);
    std::fclose(fp);
    std::string s(text, size);
    std::free(text);
    return s;
}
