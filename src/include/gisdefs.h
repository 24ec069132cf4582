/*
 * gisdefs.h - the functions of the tovak core GIS library.
 *
 * Included by gis.h; include gis.h rather than this header (this one also
 * stands alone: it includes gis.h for the records and types it names).
 * Every function has C linkage.  Sections follow the families of the library; each
 * function's comment says what it does, its results and who owns what it
 * returns: a fresh copy for G_free, a static buffer that the next call
 * overwrites, or a pointer that the library keeps valid.
 *
 * Memory that the library cannot get for itself is a fatal error in every
 * function: "ERROR: Out of memory" on standard error and exit status 1
 * (G_fatal_error); no C++ exception ever reaches the caller.  A service of
 * the C library that fails for want of memory (opening a stream, say) is
 * reported as that function reports any other such failure.
 */
#ifndef TOVAK_GISDEFS_H
#define TOVAK_GISDEFS_H

#include <stddef.h>
#include <stdio.h>

/* The records, cell types and G_API; when gis.h came first, it is already
 * complete here, since it includes this header at its end. */
#include "gis.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
#define G_PRINTF(f, a) __attribute__((format(printf, f, a)))
#define G_NORETURN __attribute__((noreturn))
#else
#define G_PRINTF(f, a)
#define G_NORETURN
#endif

/* ===================================================================== */
/* Memory and text (alloc, strings, getl)                                 */
/* ===================================================================== */

/* Allocators.  None returns null for a non-zero size: running out of
 * memory, or an n * size that overflows, is a fatal error (G_fatal_error).
 * A zero size gives a unique pointer that G_free releases.  Blocks are
 * released with G_free (or the platform's free). */
G_API void *G_malloc(size_t size);
G_API void *G_calloc(size_t n, size_t size);
/* Resizes p (null: a fresh block) to size bytes; never null. */
G_API void *G_realloc(void *p, size_t size);
/* Releases a block of the allocators above; null is ignored. */
G_API void G_free(void *p);

/* Fresh copy of s, for G_free; null gives null. */
G_API char *G_store(const char *s);
/* Copies n bytes from src to dst (the areas must not overlap); returns 0. */
G_API int G_copy(void *dst, const void *src, int n);
/* Removes white space at both ends of s, in place; returns 0. */
G_API int G_strip(char *s);
/* Reads the next line of fp into buf, at most n-1 characters, without its
 * line end; the rest of a longer line is dropped.  Only "\n" ends a line:
 * a "\r" directly before it is dropped with it, any other "\r" is an
 * ordinary character of the line; the end of input ends the last line.
 * Returns 1, or 0 at end of input (buf then holds "").
 * n must be at least 1. */
G_API int G_getl(char *buf, int n, FILE *fp);

/* ===================================================================== */
/* Messages (error)                                                       */
/* ===================================================================== */

/* Prints "WARNING: <text>\n" on standard error, as one write, flushed.
 * The formatted text is cut to its first 2047 bytes.  Callers that hand
 * over text they composed pass it through "%s".  Returns 0. */
G_API int G_warning(const char *fmt, ...) G_PRINTF(1, 2);
/* Prints "ERROR: <text>\n" on standard error (the text cut as for
 * G_warning) and exits the process with status 1; never returns. */
G_API G_NORETURN void G_fatal_error(const char *fmt, ...) G_PRINTF(1, 2);
/* The reason for the last failure that a library function of the calling
 * thread reported through its result: one line naming the object and the
 * cause, such as "raster map <elev@PERMANENT> not found".  "" before any
 * failure.  A call that succeeds leaves it as it was, so read it right
 * after the failing call, as errno.  Nothing is printed when a reason is
 * recorded.  The text is cut to its first 1023 bytes; a byte of a name
 * that is not printable ASCII is shown as '?', so the reason stays one
 * line.  The pointer is to a buffer of the thread that the library keeps
 * valid; the next recorded failure of that thread overwrites it. */
G_API const char *G_last_error(void);

/* ===================================================================== */
/* GIS variables and the current mapset (env)                             */
/* ===================================================================== */

/* Value of a GIS variable (GISBASE, GISDBASE, LOCATION_NAME, MAPSET): the
 * one set in this process with G_setenv, else the process environment's,
 * else null.  The pointer is not a copy.  A value set with G_setenv is the
 * library's, valid until that variable is set or unset again with
 * G_setenv (setting other variables does not move it); a value of the
 * process environment is valid until the process environment's variable
 * changes (setenv, putenv, unsetenv). */
G_API const char *G_getenv(const char *name);
/* Sets a GIS variable for this process (a copy is kept); a null value
 * unsets it.  The process environment is not changed.  Returns 0. */
G_API int G_setenv(const char *name, const char *value);
/* Name of the current mapset (MAPSET), or "" when unset.  Library-owned:
 * the pointer stays valid and unchanged for the life of the process, even
 * when MAPSET is set again (a later call then gives the new name). */
G_API const char *G_mapset(void);
/* Name of the current location (LOCATION_NAME), or "".  Library-owned and
 * kept as G_mapset's. */
G_API const char *G_location(void);
/* The user's login name from the password database, or null.
 * Library-owned, valid for the life of the process. */
G_API const char *G_whoami(void);

/* ===================================================================== */
/* Database files (open, find_file)                                       */
/* ===================================================================== */
/*
 * The current mapset is the directory $GISDBASE/$LOCATION_NAME/$MAPSET.
 * An element is a directory below a mapset, created on demand (nested
 * elements such as "colr2/PERMANENT" included); the empty element is the
 * mapset directory itself.  Files are made only inside the current mapset
 * as it exists: no function here creates the database, a location or a
 * mapset (G_make_location and G_make_mapset do that on purpose), so every
 * writer fails when $GISDBASE/$LOCATION_NAME/$MAPSET is not a directory.
 * Every failure and "not found" below records its reason for G_last_error,
 * naming the file or map and the cause ("raster map <egm96@nosuchmapset>
 * not found: no mapset <nosuchmapset> in location <world>").  A file name must be a legal file name: not
 * empty, not starting with '.', only the bytes '!' to '~' less '/', '"'
 * and '\''.  Elements may hold '/' but no empty, "." or ".." component.
 */

/* Creates or truncates element/name in the current mapset for writing
 * (mode 0666 less the umask), creating the element's directories first.
 * The stream is the caller's, closed with fclose.  Null for an illegal
 * name or element, an unset database, a current mapset that is not an
 * existing directory, or a file that cannot be created. */
G_API FILE *G_fopen_new(const char *element, const char *name);
/* Opens element/name of a mapset for reading.  A null or empty mapset
 * searches the current mapset, then "PERMANENT"; name may be qualified as
 * "name@mapset" (a different non-empty mapset given beside it finds
 * nothing).  The stream is the caller's, closed with fclose.  Null when
 * the file is not found or cannot be opened. */
G_API FILE *G_fopen_old(const char *element, const char *name, const char *mapset);
/* Mapset that holds element/name, searched as G_fopen_old does (a
 * qualified "name@mapset" names its mapset), or null.  The name is
 * library-owned: the pointer stays valid and its text unchanged for the
 * life of the process, whatever the library searches afterwards (each
 * distinct mapset name is stored once, so two results for one mapset are
 * the same pointer).  The caller must not change or free it.  The
 * functions that return a found mapset (G_find_cell, G_find_vector,
 * G_find_vector2 and the prompts) hand out the same kind of pointer.
 * G_find_file2 is the same operation. */
G_API const char *G_find_file(const char *element, const char *name, const char *mapset);
G_API const char *G_find_file2(const char *element, const char *name, const char *mapset);
/* Removes element/name of the current mapset: 1 removed, 0 no such file
 * (the reason says so), -1 the name is illegal or the file could not be
 * removed. */
G_API int G_remove(const char *element, const char *name);
/* Makes the location `location` in the existing directory $GISDBASE, with
 * its mapset "PERMANENT" holding the default region "DEFAULT_WIND" and the
 * window "WIND", both the text of region as G_put_window writes it.  The
 * region must have at least one row and column, finite edges with north
 * above south and east beyond west, and positive resolutions.  The
 * location is built under a hidden name and renamed into place, so it
 * appears whole or not at all.  Returns 1 when made; -1 (with the reason
 * for G_last_error) when GISDBASE is unset or not a directory, the name is
 * not legal, the region is not usable, the location exists, or a file
 * cannot be made (nothing half-made is left).  LOCATION_NAME is not
 * changed: set it to work in the new location. */
G_API int G_make_location(const char *location, const struct Cell_head *region);
/* Makes the mapset `mapset` in the current location, which must hold
 * "PERMANENT", with a "WIND" holding the location's default region
 * (PERMANENT's "DEFAULT_WIND", or its "WIND" when there is none).  The
 * mapset appears whole or not at all.  Returns 1 when made, 0 when it
 * exists already (nothing is changed), -1 (with the reason) when the name
 * is not legal, the database or location is not set or not there, the
 * default region is missing or damaged, or a file cannot be made.
 * MAPSET is not changed. */
G_API int G_make_mapset(const char *mapset);
/* Path of element/name in a mapset (null or "": the current one) into
 * path, at most size bytes: 0, or -1 when it does not fit or the names
 * are illegal. */
G_API int G__file_name(char *path, size_t size, const char *element, const char *name,
                       const char *mapset);

/* ===================================================================== */
/* The window (window, rd_cellhd)                                         */
/* ===================================================================== */

/* Reads the current mapset's "WIND" file into window (PERMANENT's when
 * MAPSET is unset): 1, with every member of the record set (format and
 * compressed, which a window file does not hold, are 0 unless the file
 * gives them), or -1 when it is missing or not a valid window (the record
 * is then unchanged). */
G_API int G_get_window(struct Cell_head *window);
/* Makes window the window of this process (for G_window_rows and
 * friends, and for reading and writing raster rows).  Returns 1. */
G_API int G_set_window(const struct Cell_head *window);
/* The window that raster rows are read and written through now: the one
 * G_set_window set, else the mapset's "WIND" read on first use, as the
 * raster functions read it.  Returns 0, or -1 (with the reason for
 * G_last_error) when there is none: no window set and no readable "WIND"
 * (window is then unchanged). */
G_API int G_get_set_window(struct Cell_head *window);
/* Rows, columns and projection code of the window of this process.  Until
 * a window is set, the mapset's "WIND" is read on first use; without one
 * the window is empty (0 rows and columns, projection 0). */
G_API int G_window_rows(void);
G_API int G_window_cols(void);
G_API int G_projection(void);
/* Parses the text of a window (ten lines) or raster header (twelve) into
 * cellhd: 1, or -1 when a line is missing, unknown, repeated or does not
 * parse (cellhd is then unchanged; the reason names the line number and
 * the label, such as "line 3: <abc> is not a coordinate for <north:>").  On success every member is set: text
 * without the "format:" and "compressed:" lines (the window form) gives 0
 * for both.  Reads back whatever G__write_Cell_head writes.
 *
 * Under proj 3 (PROJECTION_LL) the six coordinates and resolutions are
 * degrees, read in these forms, so that a file written by hand with
 * decimal degrees reads as well as the writer's own text:
 *   degrees   "D", "D.d", "D:MM", "D:MM.m", "D:MM:SS" or "D:MM:SS.s":
 *             whole degrees (any number of digits), then optionally two-
 *             digit minutes and seconds (one digit or more), each after a
 *             ':'.  Only the last field may have a decimal fraction, a '.'
 *             followed by at least one digit; minutes and seconds are
 *             below 60.  ("45:30:15", "45.5", "45:30.25", "0:00:30.5")
 *   north, south  degrees and "N" or "S" ("45.5N", "10:15S"); or degrees
 *             alone ("45.5"), or after a '-' for the south ("-45.5").
 *   east, west    the same with "E" and "W" ("120:30W", "-120.5", "7").
 *   resolutions   degrees alone, without sign or letter ("0.25", "0:15").
 * "S" and "W" and the '-' make the value negative; a sign and a letter
 * together, a '+', blanks inside the value, lower-case letters, exponents,
 * "nan" and "inf" do not parse.  The writer always writes the degrees,
 * minutes and seconds text of G_lat_format and its kin. */
G_API int G__read_Cell_head(FILE *fp, struct Cell_head *cellhd, int is_cellhd);

/* Latitude, longitude and resolution as degrees, minutes and seconds,
 * into buf (callers give 1024 bytes; 320 suffice for any double):
 *   45.5 + 15/3600.0 -> "45:30:15N", -10 -> "10S", 45 + 3/3600.0 ->
 *   "45:00:03N" (latitudes); -120.5 -> "120:30W" (longitudes); 0.25 ->
 *   "0:15", 1/120.0 -> "0:00:30" (resolutions).
 * Minutes and seconds have two digits; seconds keep up to eight decimals,
 * rounded as "%.8f" rounds and with trailing zeros trimmed (a value that
 * rounds to 60 seconds carries into the minutes).  Zero seconds are left
 * out, and zero minutes too when the seconds are.  Zero and positive
 * values take "N" or "E", negative ones "S" or "W"; a resolution has no
 * letter, and a negative one (which no sound window has) keeps its sign:
 * -0.25 -> "-0:15", which the header reader refuses rather than take the
 * window with the sign dropped.  Values are not folded into -90..90 or -180..180.  NaN and
 * infinities give "nan", "inf" and "-inf".  The text does not depend on
 * the process locale.  Read back by G__read_Cell_head, the text gives
 * the same text again for values up to 360 degrees; beyond that a double
 * holds fewer digits than 1e-8 seconds.  All return 0. */
G_API int G_lat_format(double lat, char *buf);
G_API int G_lon_format(double lon, char *buf);
G_API int G_llres_format(double res, char *buf);

/* ===================================================================== */
/* Region and cell header (wr_cellhd, put_window, put_cellhd,             */
/* wind_format, trim_dec, wind_2_box, short_way, wind_limits)             */
/* ===================================================================== */

/* Writes cellhd to fd as text: ten lines in the window form (is_cellhd
 * 0), twelve in the raster header form (any other value), each a label
 * padded to twelve characters and the value.  Coordinates and resolutions
 * go through the formatters below with the record's own proj.  The stream
 * stays open and is not flushed.  Returns 1. */
G_API int G__write_Cell_head(FILE *fd, const struct Cell_head *cellhd, int is_cellhd);
/* Stores window in the window form as file name of element (the empty
 * element: the mapset directory) in the current mapset.  1 written; -1
 * when the file cannot be created (the current mapset must exist) or a
 * write or the close fails.  No message.  The file is replaced whole (through a temporary file beside
 * it, with the old file's permission bits): after a failure the old file
 * is as it was. */
G_API int G__put_window(const struct Cell_head *window, const char *element, const char *name);
/* G__put_window(window, "", "WIND"): the current mapset's window. */
G_API int G_put_window(const struct Cell_head *window);
/* Stores the header of raster map name in element "cellhd" of the current
 * mapset, in the raster header form.  0 written; -1 with the warning
 * "Unable to create header file for [name]" when the name is not a legal
 * file name, the file cannot be created, or a write or the close fails.
 * The header is replaced whole, as by G__put_window. */
G_API int G_put_cellhd(const char *name, const struct Cell_head *cellhd);

/* A northing, easting or resolution as text into buf (callers give 1024
 * bytes; 320 suffice for any double).  Under PROJECTION_LL through G_lat_format,
 * G_lon_format or G_llres_format; otherwise exactly the text of "%.8f"
 * trimmed by G_trim_decimal (250 -> "250", 1.0/3 -> "0.33333333",
 * -0.000000004 -> "-0"), independent of the process locale.  Return 0. */
G_API int G_format_northing(double north, char *buf, int projection);
G_API int G_format_easting(double east, char *buf, int projection);
G_API int G_format_resolution(double res, char *buf, int projection);
/* Removes, in place, everything behind the last character other than '0'
 * after the first '.', and the '.' itself when only zeros follow it
 * ("12.50" -> "12.5", "12.000" -> "12", "120" stays).  Returns 0. */
G_API int G_trim_decimal(char *buf);

/* Copies src into dst, then gives dst square cells of the larger of
 * ew_res * cols / box cols and ns_res * rows / box rows, with rows and
 * cols recomputed from the edges and truncated.  Box rows and cols and the
 * source resolutions must be positive.  Returns 0. */
G_API int G_adjust_window_to_box(const struct Cell_head *src, struct Cell_head *dst, int rows,
                                 int cols);
/* In a latitude-longitude window, adds whole turns of 360 to the smaller
 * of two longitudes until they differ by at most 180 (a difference of
 * exactly 180 stays).  Other projections: unchanged.  Non-finite or huge
 * values never loop forever.  Returns 0. */
G_API int G_shortest_way(double *east1, double *east2);
/* Under PROJECTION_LL, clamps a latitude edge to -90..90: 0 when it was
 * changed, 1 when left alone (always 1 for other projections and NaN). */
G_API int G_limit_north(double *north, int proj);
G_API int G_limit_south(double *south, int proj);
/* Longitudes are not limited: always 1, the value unchanged. */
G_API int G_limit_east(double *east, int proj);
G_API int G_limit_west(double *west, int proj);


/* ===================================================================== */
/* Raster rows, row buffers and the mask                                  */
/* ===================================================================== */
/*
 * Cell types, sizes and nulls.  A null cell is, by type:
 *   CELL   the reserved value INT_MIN (-2147483648), which is never data;
 *   FCELL  and DCELL a NaN (G_set_null_value writes the all-ones pattern;
 *          G_is_null_value takes every NaN for a null).
 * Nulls are stored in the data file as these same values, so they survive
 * a write and a read in every type and every conversion between types.
 */

/* Size in bytes of one value of a map type code: 4 for CELL_TYPE (0), 4
 * for FCELL_TYPE (1) and 8 for any other code (counted as DCELL_TYPE). */
G_API int G_raster_size(RASTER_MAP_TYPE map_type);

/* Row buffers for the current window: G_window_cols() + 1 elements,
 * zero-filled, from G_calloc (never null; fatal when memory runs out).
 * The caller owns the buffer and releases it with G_free.  A buffer is
 * sized for the window at the time of the call.  G_allocate_cell_buf and
 * G_allocate_c_raster_buf are the same operation; G_allocate_raster_buf
 * sizes its elements with G_raster_size. */
G_API CELL *G_allocate_cell_buf(void);
G_API void *G_allocate_raster_buf(RASTER_MAP_TYPE map_type);
G_API CELL *G_allocate_c_raster_buf(void);
G_API FCELL *G_allocate_f_raster_buf(void);
G_API DCELL *G_allocate_d_raster_buf(void);
/* Null buffer: G_window_cols() + 1 bytes, zero-filled, for G_free.  A
 * byte is 1 for a null cell and 0 otherwise. */
G_API char *G_allocate_null_buf(void);
/* Packed null bitstream of cols columns: G__null_bitstream_size(cols) + 1
 * bytes, zero-filled, for G_free (for a cols of 0 or less that is 0 bytes:
 * a unique pointer that must not be read, still for G_free).  Bit 7
 * (the most significant) of byte 0 stands for column 0, bit 6 for column
 * 1, and so on; a set bit marks a null cell. */
G_API unsigned char *G__allocate_null_bits(int cols);
/* Bytes of a packed bitstream of cols columns (cols / 8 rounded up), or
 * -1 when cols is 0 or negative. */
G_API int G__null_bitstream_size(int cols);

/* Set the first G_window_cols() values of buf to 0 (+0.0 for FCELL and
 * DCELL); the element after them is left alone.  Return 0. */
G_API int G_zero_cell_buf(CELL *buf);
G_API int G_zero_raster_buf(void *buf, RASTER_MAP_TYPE map_type);

/* Writes count zero bytes to the open file descriptor fd, in writes of
 * 1024 bytes from a local area (the last one shorter); a short write goes
 * on with the rest and an interrupted one is repeated.  0 when every byte
 * went out (and for a count of 0 or less, which writes nothing); -1, with
 * the reason for G_last_error, when a write fails. */
G_API int G_write_zeros(int fd, int count);

/* Writes the null value of map_type into n consecutive cells of buf
 * (nothing for n <= 0).  Returns 0. */
G_API int G_set_null_value(void *buf, int n, RASTER_MAP_TYPE map_type);
/* 1 when the cell at p holds the null value of map_type, else 0. */
G_API int G_is_null_value(const void *p, RASTER_MAP_TYPE map_type);
/* p advanced by size bytes (p itself is not changed). */
G_API void *G_incr_void_ptr(const void *p, size_t size);

/*
 * Raster maps.  A map is a header in element "cellhd" and a data file of
 * the same name in element "cell" of its mapset.  The header has format
 * = cell size in bytes - 1 (3 for CELL and FCELL, 7 for DCELL) and
 * compressed = 1 when the rows are compressed, else 0.  The data file is
 * portable (little-endian whatever the machine) and carries the map's
 * type, grid, header text and range; its rows are compressed one by one
 * (zstd after a predictor) or stored plain, and either way row r is one
 * read.  docs/raster-and-color.md gives it byte by byte.  The data file
 * of a reclass map holds the three lines "reclass", "name: <base>" and
 * "mapset: <base mapset>" instead.
 *
 * A map is replaced whole: whatever point a rewrite stops at (a crash, a
 * failed call), and whenever another process opens it meanwhile, the map
 * opens as the whole old map or the whole new one (grid, type and cells).
 *
 * The GIS variable TOVAK_COMPRESSION (G_getenv, so G_setenv may set it)
 * chooses how new maps are stored: "zstd" (also when unset or empty: rows
 * compressed in blocks, the fastest to read in order), "zstd-rows" (each
 * row compressed on its own: for maps read a few scattered rows at a time)
 * or "none"; G_open_raster_new refuses any other value.
 *
 * Descriptors are small integers (0 included) below 256; the maps open
 * at once share them with the mask.  No function here prints a message
 * except G_close_cell and G_put_reclass, which warn "Unable to create
 * header file for [<map>]" when the new map went in place but its header
 * text could not (the map then reads as the new map all the same).
 *
 * Every failure below records its reason for G_last_error, naming the map
 * (as "name@mapset" once it is found) or the descriptor, and the cause:
 * "raster map <egm96@nosuchmapset> not found: no mapset <nosuchmapset> in
 * location <world>", "row 721 is outside the window of raster map
 * <egm96@PERMANENT> (721 rows)", "descriptor 5 is not an open raster
 * map", "raster map <elev@user1>: row 3 put after its last row (3 rows)",
 * "cannot create raster map <elev@user1>: the window has no cells ...",
 * "raster map <x@user1>: row 12 of data file <...> does not decode".
 */

/* Opens a new raster map name in the current mapset for writing, in
 * cells of map_type (CELL_TYPE, FCELL_TYPE or DCELL_TYPE), over the
 * current window (which the map takes at this call).  The rows go to a
 * temporary file; an existing map of that name stays as it is until
 * G_close_cell.  Temporary files that writers which no longer run left in
 * "cell" and "cellhd" of the current mapset are removed.  A descriptor, or
 * -1 for an illegal name, a bad type, a window that a map cannot be
 * written over (no rows or columns, an edge that is not finite, a
 * resolution that is not positive or that the header text writes as 0),
 * a TOVAK_COMPRESSION other than "zstd", "zstd-rows" or "none", a file that cannot be
 * created or no free descriptor. */
G_API int G_open_raster_new(const char *name, RASTER_MAP_TYPE map_type);
/* Appends the next row (north to south): the first window-at-open
 * columns of buf, values of type map_type,
 * converted to the map's type.  Floating values become CELL rounded to
 * the nearest integer (halves away from zero); NaN and values beyond the
 * CELL range become null.  DCELL beyond the FCELL range becomes an
 * infinity.  1, or -1 for a bad descriptor or type, a map that has all
 * its rows, or a failed write. */
G_API int G_put_raster_row(int fd, const void *buf, RASTER_MAP_TYPE map_type);
/* Closes a map.  A new map first gets null rows for the rows never
 * written; then it replaces the map of that name, data file and header.
 * 1 when the new map is in place; -1 for a bad descriptor, or when a
 * write failed, with the old map of that name left whole.  An open
 * descriptor is free afterwards, also when the result is -1.  Closing the
 * mask's descriptor takes the mask out of force until the next check. */
G_API int G_close_cell(int fd);
/* Abandons a map opened for writing by G_open_raster_new: nothing of it
 * is kept (its temporary file is removed), the map of that name, if any,
 * stays exactly as it was, and the descriptor is free.  1, or -1 (with
 * the reason) for a descriptor that is not a map open for writing (a map
 * open for reading stays open). */
G_API int G_unopen_cell(int fd);

/* Opens raster map name (or "name@mapset") for reading.  mapset null or
 * "" searches the current mapset, then PERMANENT.  A reclass map opens
 * its base map.  Checks for the mask (G__check_for_auto_masking).  A
 * descriptor, or -1 when the map is not found, its header or data file is
 * missing or damaged, or no descriptor is free. */
G_API int G_open_cell_old(const char *name, const char *mapset);
/* Fills cellhd with the header of raster map name (or "name@mapset";
 * mapset null or "" searches as G_open_cell_old does) exactly as
 * G_open_cell_old uses it: all twelve members, format and compressed
 * included.  Where the header file is stale (a rewrite stopped between
 * putting the data file and the header in place) or cannot belong to the
 * data file, the grid the data file was written with is given, as the
 * store reads the map; a header written on purpose since by G_put_cellhd
 * is given as it is.  A reclass map gives its own header (the copy that
 * G_put_reclass made, or one written since), not its base map's.  0, or
 * -1 with the reason for G_last_error (cellhd then unchanged) when the
 * map is not found or its header or data file is missing or damaged. */
G_API int G_get_cellhd(const char *name, const char *mapset, struct Cell_head *cellhd);
/* The map type code of an open map, or -1 for a bad descriptor. */
G_API RASTER_MAP_TYPE G_get_raster_map_type(int fd);
/* Fills buf (room for G_window_cols() values, as the row buffers give)
 * with row (0 = northmost) of the current window: G_window_cols()
 * values of map_type, converted from the map's type as G_put_raster_row
 * converts.  Each window cell takes the map cell under its centre; cells
 * outside the map are null.  While a mask is in force (as last checked:
 * when a map is opened for reading, or by G_maskfd), cells are null where
 * the mask's cell is null or 0 (not when reading the mask itself).
 * 1, or -1 for a bad descriptor, type or row, or a row that the data file
 * (or the mask's) cannot supply (truncated or unreadable). */
G_API int G_get_raster_row(int fd, void *buf, int row, RASTER_MAP_TYPE map_type);

/* The range of raster map name (or "name@mapset"; mapset as for
 * G_open_cell_old): 1 with the smallest and largest non-null cell values
 * in *min and *max (either may be null), 0 when every cell is null (min
 * and max untouched), -1 when the map cannot be read.  A reclass map gives
 * its base map's range.  The range is recorded when a map is written, so
 * this costs no pass over the cells (it does for maps written by the
 * first version of the store, which recorded none). */
G_API int G_get_raster_range(const char *name, const char *mapset, DCELL *min, DCELL *max);
/* Mapset holding raster map name (by its header in "cellhd"), searched
 * as G_find_file does, or null.  Library-owned and valid for the life of
 * the process, as G_find_file's result. */
G_API const char *G_find_cell(const char *name, const char *mapset);
/* Records that map name of the current mapset is a reclass of map
 * base_name (base_mapset null or "": searched as G_find_cell does); name
 * gets a copy of the base map's header.  The map of that name is replaced
 * whole, as G_close_cell replaces it.  1, or -1 for an illegal name, a
 * base that is not found or is name itself, or a failed write (the old
 * map of that name then left whole). */
G_API int G_put_reclass(const char *name, const char *base_name, const char *base_mapset);
/* 1 when map name of mapset is a reclass, with its base map's name in
 * rname (GNAME_MAX bytes) and mapset in rmapset (GMAPSET_MAX bytes); 0 for
 * any other map; -1 when there is no such map.  Reading a reclass map
 * reads its base map, following a chain of at most 8 reclass maps. */
G_API int G_is_reclass(const char *name, const char *mapset, char *rname, char *rmapset);

/* Brings the mask state up to date: when a raster "MASK" exists in the
 * current mapset it is (re)opened, so that a changed MASK takes effect,
 * and kept open under one descriptor; when it is gone (or cannot be
 * read) it is closed.  Called when a map is opened for reading and by
 * G_maskfd.  Returns 1 while a mask is in force, else 0. */
G_API int G__check_for_auto_masking(void);

/* The mask, described as "<%s> in mapset <%s>" filled with the map and
 * its mapset (the angle brackets are part of the text, e.g. "<MASK> in
 * mapset <user1>"; the base map of a reclass MASK), or "none".  A static
 * buffer that the next call overwrites. */
G_API char *G_mask_info(void);
/* Fills name (GNAME_MAX bytes) and mapset (GMAPSET_MAX bytes) with the
 * mask's map, following a reclass one step: 1, or -1 when the current
 * mapset has no "MASK" (the buffers then hold "MASK" and the current
 * mapset).  Texts too long for the buffers are cut. */
G_API int G__mask_info(char *name, char *mapset);
/* The descriptor of the open mask, or -1 when no mask is in force. */
G_API int G_maskfd(void);

/* ===================================================================== */
/* Colour tables                                                          */
/* ===================================================================== */
/*
 * A colour table (struct Colors) belongs to the caller.  It is made empty
 * by G_init_colors or by a builder that starts with it, and released with
 * G_free_colors; everything that hangs off it (rule nodes, lookup arrays)
 * belongs to the table and goes back with the platform's free().
 * Components are 0..255 everywhere except the named colours (0.0..1.0).
 */

/* Lifecycle.  All return 0. */
/* Makes the empty table: no rules, range 0.0 to -1.0 (unset), shift 0.0,
 * not inverted, null colour white and default colour black.  Releases
 * nothing: a table in use is freed with G_free_colors first. */
G_API int G_init_colors(struct Colors *colors);
/* Releases all the table's storage, then makes it empty again. */
G_API int G_free_colors(struct Colors *colors);
/* Internal: releases the lookup caches (integer and floating-point) and the
 * rule lists of both rule sets and sets status to 0; shift, flags, rule
 * counts and ranges keep their values. */
G_API int G__color_reset(struct Colors *colors);
/* Internal: releases a rule set's rule list; rule_count is left alone. */
G_API int G__color_free_rules(struct Color_Rule_Set *cp);
/* Internal: releases a rule set's integer lookup cache if it is active. */
G_API int G__color_free_lookup(struct Color_Rule_Set *cp);
/* Internal: releases a rule set's floating-point lookup cache if it is
 * active, and then clears its count. */
G_API int G__color_free_fp_lookup(struct Color_Rule_Set *cp);

/* Rules.  A rule colours every value from one end to the other, each
 * component interpolated linearly between the ends' components and rounded
 * to the nearest whole number (halves up); either end may come first.
 * Where rules overlap the newest one wins.  Adding a rule widens the range
 * of its rule set and of the table to cover both ends, counts it in
 * rule_count and drops the set's lookup caches; `floating` is left alone.
 * Components outside 0..255 are clamped. */
/* Adds an ordinary rule from *val1 to *val2.  Returns 1, or -1 when an end
 * is NaN or infinite (nothing is added). */
G_API int G_add_d_raster_color_rule(const DCELL *val1, int r1, int g1, int b1, const DCELL *val2,
                                    int r2, int g2, int b2, struct Colors *colors);
/* Adds a modular rule from category cat1 to cat2.  Modular rules colour
 * the values of the table's range (min to max) that no ordinary rule
 * covers: such a value v is wrapped into the modular set's range lo..hi as
 * lo + ((v - lo) modulo (hi - lo + 1)), so categories 1 to n repeat every n
 * values.  Returns 1. */
G_API int G_add_modular_color_rule(CELL cat1, int r1, int g1, int b1, CELL cat2, int r2, int g2,
                                   int b2, struct Colors *colors);
/* Colour of null cells (initially white) and of values no rule covers
 * (initially black).  Components are clamped to 0..255; inversion does
 * not apply to them.  Return 0. */
G_API int G_set_null_value_color(int red, int grn, int blu, struct Colors *colors);
G_API int G_set_default_color(int red, int grn, int blu, struct Colors *colors);

/* Lookup.  The table's shift applies first (a table shifted by s colours
 * v + s as it coloured v), then the ordinary rules, then, for values inside
 * the table's range, the modular rules; an inverted table gives 255 minus
 * each component of a rule's colour.  Null cells (and NaN values) get the
 * null colour, values no rule covers the default colour; both with set 0.
 * colors is not const: the lookup caches are built on first use and kept
 * in the table, which is the only change a lookup makes to it. */
/* Colours n cells of type `type` from raster into red, grn, blu and, when
 * set is not null, set (1: a rule coloured the cell, else 0); each array
 * holds at least n bytes.  Returns 0,
 * or -1 for an unknown type (nothing written).  n <= 0 writes nothing. */
G_API int G_lookup_raster_colors(const void *raster, unsigned char *red, unsigned char *grn,
                                 unsigned char *blu, unsigned char *set, int n,
                                 struct Colors *colors, RASTER_MAP_TYPE type);
/* Colour of one DCELL value into *red, *grn, *blu: 1 when a rule covers it,
 * 0 when it got the null or the default colour. */
G_API int G_get_d_raster_color(const DCELL *val, int *red, int *grn, int *blu,
                               struct Colors *colors);

/* Builders.  Each returns 1, or -1 when max < min.  The grey scale is one
 * rule from the low end in black to the high end in white, where a low end
 * of exactly 1 and a high end of exactly -1 become 0.  G_make_* initialise
 * the table first (on -1 it is left empty); G_add_grey_scale_colors adds
 * the rule to what the table holds (on -1 it is left as it was). */
G_API int G_make_grey_scale_colors(struct Colors *colors, CELL min, CELL max);
G_API int G_make_grey_scale(struct Colors *colors, CELL min, CELL max);
G_API int G_make_grey_scale_fp_colors(struct Colors *colors, DCELL min, DCELL max);
G_API int G_add_grey_scale_colors(struct Colors *colors, CELL min, CELL max);
/* Random colours: seeds rand() with time(), draws n = 896 + rand() % 128
 * colours (fewer when min..max has fewer categories) as modular rules for
 * categories 1 to n, and sets the table's range to min..max.  Reseeding
 * disturbs other users of rand(); calls within one second give the same
 * colours. */
G_API int G_make_random_colors(struct Colors *colors, CELL min, CELL max);

/* Range, shift and inversion.  All return 0. */
/* Stores the range in order (the smaller value as min). */
G_API int G_set_color_range(CELL min, CELL max, struct Colors *colors);
G_API int G_set_d_color_range(DCELL min, DCELL max, struct Colors *colors);
/* The range widened to whole numbers (floor of min, ceil of max); for a
 * table marked `floating`, -16581375 and 16581375.  A range outside the
 * CELL values saturates at INT_MIN and INT_MAX; a NaN end gives 0.
 * The unset range 0.0 to -1.0 gives 0 and -1. */
G_API int G_get_color_range(CELL *min, CELL *max, const struct Colors *colors);
/* The range as stored (0.0 and -1.0 while unset). */
G_API int G_get_d_color_range(DCELL *min, DCELL *max, const struct Colors *colors);
/* Add to the table's shift; shifts accumulate. */
G_API int G_shift_colors(int shift, struct Colors *colors);
G_API int G_shift_d_colors(DCELL shift, struct Colors *colors);
/* Toggles inversion: 1 if inverted was 0, else 0. */
G_API int G_invert_colors(struct Colors *colors);

/* Named colours: sixteen names from "white" to "indigo" in a fixed table. */
/* Components of a colour name (exact, case-sensitive), 0.0..1.0: returns 1,
 * or -1 with all three 0.0 when the name is unknown. */
G_API int G_color_values(const char *name, float *red, float *grn, float *blu);
/* Name of colour number n (0..15), a pointer into the library's static
 * table (do not change or free it), or null for any other n. */
G_API const char *G_color_name(int n);

/* Row colours.  Reads row `row` of the raster map open on fd and colours it
 * through colors into red, grn and blu (one byte per window column, so
 * each holds G_window_cols() bytes); with
 * nulls not null, nulls[i] is 1 for a null cell and 0 otherwise.  Returns 0,
 * or -1 when the row cannot be read or fd is not a raster descriptor (the
 * arrays are then untouched).  Keeps row buffers that only grow, so it is
 * not reentrant. */
G_API int G_get_raster_row_colors(int fd, int row, struct Colors *colors, unsigned char *red,
                                  unsigned char *grn, unsigned char *blu, unsigned char *nulls);
/* Removes the colour files of raster map `name` in the current mapset:
 * "colr/<name>" (the table G_write_colors keeps for a map of the current
 * mapset) and "colr2/<mapset>/<name>" with the current mapset's name.
 * Returns 0, whether or not they existed. */
G_API int G_remove_colr(const char *name);

/* Colour files.  A raster map's colour table is kept as a text file of
 * the map's mapset, "colr/<name>"; a table that the current mapset keeps
 * for a map of another mapset (one it may not write) is
 * "colr2/<mapset>/<name>" in the current mapset.  The file is text that a
 * person can read and edit (docs/color-files.md): every rule of both
 * sets, oldest first, the null and default colours when set, shift,
 * inversion, the floating flag and the range.  Written and read back, a
 * table colours every value exactly as before. */
/* Keeps colors as the table of raster map name (or "name@mapset") of
 * mapset (null or "": the mapset in which the map is found, searched as
 * G_find_cell does): "colr/<name>" for a map of the current mapset (and
 * then a "colr2/<current mapset>/<name>" that would hide it is removed),
 * else "colr2/<mapset>/<name>" in the current mapset.  The file is
 * replaced whole: a failure leaves the old one as it was.  1, or -1 (with
 * the reason for G_last_error) when the map is not found or the file
 * cannot be written.  colors is not changed. */
G_API int G_write_colors(const char *name, const char *mapset, const struct Colors *colors);
/* Initialises colors and fills it with the table of raster map name (or
 * "name@mapset"; mapset null or "" searches as G_open_cell_old does):
 * "colr2/<map's mapset>/<name>" of the current mapset first, else
 * "colr/<name>" of the map's mapset.  1 when a table was read; 0 when the
 * map has none, and colors then holds a grey scale from the map's lowest
 * value (black) to its highest (white), as G_make_grey_scale_fp_colors
 * makes it, or stays empty for a map of nulls only; -1 (with the reason
 * for G_last_error, which for a damaged table names its line) when the
 * map is not found, its values cannot be read (for the grey scale), or its table
 * cannot be read or is damaged, and colors is then empty.  Release colors
 * with G_free_colors in every case. */
G_API int G_read_colors(const char *name, const char *mapset, struct Colors *colors);

/* Colour rules as people write them: one rule point a line, a value and
 * a colour.  The value is a number, a percentage of min..max ("37.5%";
 * min <= max needed, both finite), "nv" (the colour of null cells) or
 * "default" (of values no rule covers).  The colour is "r:g:b", "r g b"
 * with an optional fourth number (alpha, ignored), or a colour name of
 * G_color_values (its fractions rounded to the nearest component).
 * Fields are separated by blanks or commas; components are whole numbers
 * 0..255.  Blank lines and lines starting with '#' are skipped; lines end
 * at "\n" or "\r\n".  Each two consecutive value points make one rule, in
 * order (where two rules meet the later one wins); a lone point colours
 * its one value.  Reads rules to its end and builds a new table in
 * colors, which is made anew without releasing what it held (as the
 * builders do).  1, or -1 for a line that cannot be read or a read error,
 * with the reason for G_last_error ("line 3: \"reed\" is not a colour
 * (r:g:b, r g b or a colour name)"); colors is then unchanged. */
G_API int G_read_color_rules(struct Colors *colors, FILE *rules, DCELL min, DCELL max);
/* The table of ready ramp `ramp` over min..max, as G_read_color_rules
 * builds it from the rules file of that name installed with the library
 * (<libdir>/../share/tovak/colors/<ramp>, found relative to the library
 * file, so an installed tree that is moved keeps its ramps): "grey" (black
 * to white), "elevation" (water, lowland green, highland brown, snow),
 * "bluered" (blue through white at the middle to red), "rainbow" and
 * "viridis".  Each ramp spans min..max exactly (min <= max, both finite).
 * 1, or -1 (with the reason for G_last_error) for an unknown ramp or a
 * range the ramp cannot use; colors is then unchanged. */
G_API int G_make_named_ramp_colors(struct Colors *colors, const char *ramp, DCELL min, DCELL max);

/* ===================================================================== */
/* Key/value lists and files                                              */
/* ===================================================================== */
/*
 * A Key_Value list holds string pairs in the order their keys were first
 * stored; keys are unique.  Lists are made by G_create_key_value or the
 * readers below and released with G_free_key_value; change them only
 * through G_set_key_value, which keeps the key index beside the arrays.
 *
 * The text form is one pair a line: the key, ": " and the value.  Reading
 * splits a line at its first colon, trims white space at both ends of key
 * and value, and skips lines without a colon; a key read twice keeps the
 * later value, in the place of the first.  White space at either end of
 * a key or value is therefore not kept by a file.  Lines may be of any
 * length.  Only "\n" ends a line: a "\r" directly before it is dropped
 * with it, any other "\r" is an ordinary byte of the line (and, being
 * white space, is trimmed at either end of a key or value).  A NUL byte
 * ends the text of its line: the rest of that line is ignored (a NUL
 * before the first colon leaves a line without a pair), and reading goes
 * on with the next line.
 *
 * File status codes: 0 success (lookup: key not present), 1 lookup: key
 * found, -1 the file cannot be read, -2 the list cannot be built, -3 the
 * file cannot be opened for writing, -4 writing failed.
 */

/* A new empty list (count 0), for G_free_key_value; null if it cannot be
 * made (running out of memory is fatal instead). */
G_API struct Key_Value *G_create_key_value(void);
/* Stores copies of key and value.  A new key is appended at the end; a key
 * the list holds gets the new value in place.  A null value is stored as
 * the empty string.  Returns 1, or 0 (nothing changed) for a null key, a
 * null list or a record that G_create_key_value did not make, or when the
 * list already holds INT_MAX pairs.  O(1) on average. */
G_API int G_set_key_value(const char *key, const char *value, struct Key_Value *kv);
/* The value of key, or null when the key (or the list) is missing.  The
 * string stays the list's, valid until the key is set again or the list
 * is released.  O(1) on average. */
G_API const char *G_find_key_value(const char *key, const struct Key_Value *kv);
/* Releases the list, every string in it and the record itself; null is
 * ignored.  Returns 0. */
G_API int G_free_key_value(struct Key_Value *kv);

/* Writes the pairs of kv to fd in list order, "%s: %s\n" each; a pair with
 * an empty value is left out.  A pair that would not read back as itself
 * (a key holding ':' or '\n', or a value holding '\n') is not written
 * either; a '\r' is written as it stands.  Every other pair is written even after a failure.
 * Returns 0, or -1 when a pair was refused or a write failed (and for a
 * null stream or list).  The stream is neither flushed nor closed. */
G_API int G_fwrite_key_value(FILE *fd, const struct Key_Value *kv);
/* Reads fd to its end into a new list, for G_free_key_value; a read error
 * ends the input like the end of the stream.  Null when fd is null or the
 * list cannot be built (nothing is then left allocated).  fd stays open. */
G_API struct Key_Value *G_fread_key_value(FILE *fd);
/* Writes kv as the file named file, whole or not at all: the text goes
 * into a temporary file in the same directory that replaces the file only
 * when every pair was written and the data is on the disk.  The old
 * file's permission bits are kept; a symbolic link is followed.  A pipe
 * or a device is written in place.  *stat (if stat is not null) becomes
 * 0, -3 (a directory, a file the user may not write, or no temporary file
 * can be made) or -4 (a write, the close or the replacement failed, or a
 * pair was refused as G_fwrite_key_value refuses it; the old file is then
 * untouched and no temporary file left).
 * Returns 1 when the status is non-zero, else 0. */
G_API int G_write_key_value_file(const char *file, const struct Key_Value *kv, int *stat);
/* Reads the file named file into a new list, for G_free_key_value.  *stat
 * (if stat is not null) becomes 0; -1 when the file cannot be opened or
 * reading it fails; -2 when the list cannot be built.  Null on -1 or -2.
 * An empty file is an empty list with status 0. */
G_API struct Key_Value *G_read_key_value_file(const char *file, int *stat);
/* Sets key to value in an existing file and rewrites it whole, in list
 * order (lines without a colon and pairs with empty values are dropped; an
 * empty value removes the key).  Returns 0, -1 (file missing or
 * unreadable; nothing is created), -2 (list not built, or a null key), -3
 * or -4 (the file is then as it was). */
G_API int G_update_key_value_file(const char *file, const char *key, const char *value);
/* Copies the value of key in the file named file into value, a buffer of
 * n bytes: at most n-1 characters, NUL-padded to n bytes when found.  The
 * buffer holds "" on every other result.  Returns 1 found, 0 not found,
 * -1 or -2 as G_read_key_value_file.  With n below 1 nothing is copied
 * and the result is the same. */
G_API int G_lookup_key_value_from_file(const char *file, const char *key, char value[], int n);

/* ===================================================================== */
/* Geodesic and planar measurement                                        */
/* ===================================================================== */
/* Zone areas (area_ellipse, area_sphere).  A zone is the band between two
 * latitudes (degrees, positive north; no range check, values beyond 90
 * fold back through the sine) over the share s of the circle of longitude
 * (1 for all 360 degrees, w / 360 for a strip w degrees wide).  Areas are
 * in the square of the unit of a or r.  Each module keeps the factors of
 * its last begin call for the whole process (no locking); before any begin
 * call its areas are 0.  Nothing allocates; nothing reports an error.
 *
 * Ellipsoid: a is the semi-major axis, e2 the eccentricity squared, which
 * must lie in 0 < e2 < 1 (e2 = 0 makes every later area NaN; use the
 * sphere functions for a sphere).  The closed form costs one sine and one
 * logarithm per latitude.  Accuracy: against an independent authalic-
 * latitude computation, within a relative 2e-15 at every latitude for e2
 * up to 0.7 (about 1e-15 at worst on WGS84, and as good on nearly
 * spherical figures near the equator); flatter figures lose digits near
 * the poles, where 1 - e sin lat cancels (3e-15 at e2 = 0.9, 2e-14 at
 * 0.99).  Returns 0. */
G_API int G_begin_zone_area_on_ellipsoid(double a, double e2, double s);
/* Area between the equator and lat: positive north, negative south. */
G_API double G_darea0_on_ellipsoid(double lat);
/* G_darea0_on_ellipsoid(north) - G_darea0_on_ellipsoid(south): negative
 * when south lies north of north. */
G_API double G_area_for_zone_on_ellipsoid(double north, double south);

/* Sphere of radius r.  Returns the factor 2 * s * r^2 * pi truncated
 * toward zero to an int; a factor beyond the range of int gives INT_MAX
 * (above) or INT_MIN (below), and NaN gives 0. */
G_API int G_begin_zone_area_on_sphere(double r, double s);
/* 2 * pi * r^2 * s * sin(lat): the area between the equator and lat. */
G_API double G_darea0_on_sphere(double lat);
/* G_darea0_on_sphere(north) - G_darea0_on_sphere(south). */
G_API double G_area_for_zone_on_sphere(double north, double south);

/* Planar measures (area_poly2, line_dist), in map units. */

/* Area (map units squared, 0 or positive) of the polygon whose vertex i is
 * (x[i], y[i]), i from 0 to n-1, closed from the last vertex back to the
 * first (a repeated first vertex at the end is harmless); either
 * orientation.  The loops of a self-crossing ring add with their signs
 * before the absolute value is taken (a figure of eight of two equal loops
 * gives 0).  n of 0 or less gives 0 and reads nothing.  One pass over the
 * arrays, nothing allocated. */
G_API double G_planimetric_polygon_area(const double *x, const double *y, int n);
/* Sets the tolerance of G_distance2_point_to_line to t; a t that is not
 * positive (0, negative or NaN) sets the default 1e-10, the value at
 * program start.  Process-wide, no locking.  Returns 0. */
G_API int G_set_distance_to_line_tolerance(double t);
/* Square of the distance from (x, y) to the nearest point of the segment
 * from (x1, y1) to (x2, y2); no root is taken.  A segment whose x2 - x1
 * and y2 - y1 both lie strictly within the tolerance (or whose squared
 * length underflows to 0) counts as its first end point. */
G_API double G_distance2_point_to_line(double x, double y, double x1, double y1, double x2,
                                       double y2);

/* ===================================================================== */
/* Map names, vector maps, prompts and titles                             */
/* ===================================================================== */
/*
 * Map names.  A map may be named bare ("roads"), qualified by its mapset
 * as "roads@PERMANENT" (split at the first '@'; the rest, any further '@'
 * included, is the mapset), or in the word form "roads in PERMANENT".
 * The caller's name buffers hold GNAME_MAX bytes and mapset buffers
 * GMAPSET_MAX bytes; nothing longer is ever written into them.
 */

/* 1 when input is three words separated by white space (space, tab, line
 * feed, vertical tab, form feed, carriage return) whose middle word is
 * exactly "in", else 0; text behind the third word is ignored.  The first
 * word is copied into name when there is one, the third into mapset when
 * there is one, also when the result is 0.  A first word of GNAME_MAX or
 * more bytes, or a third of GMAPSET_MAX or more, gives 0 with both buffers
 * set to "".  Prints nothing. */
G_API int G__name_in_mapset(const char *input, char *name, char *mapset);
/* 1 when fullname holds an '@' with a non-empty name before it and a
 * non-empty mapset behind it, else 0.  Both buffers are always written:
 * "" at first, then the two parts when fullname holds an '@' (also when
 * the result is 0).  A part too long for its buffer gives 0 with both
 * buffers "".  Prints nothing. */
G_API int G__name_is_fully_qualified(const char *fullname, char *name, char *mapset);
/* "name@mapset" as a fresh string for G_free; a name that already holds
 * an '@' is copied alone and mapset is not used.  Any lengths; a null
 * name or mapset counts as "". */
G_API char *G_fully_qualified_name(const char *name, const char *mapset);
/* 1 when s may name a new map or file of the database: not empty, not
 * starting with '.', and only the bytes '!' to '~' less '/', '"' and '\''
 * ('@' and later '.' are legal).  Otherwise -1, after writing one message
 * to standard error: "Illegal filename.  Cannot be '.' or 'NULL'\n" for an
 * empty (or null) s or a leading '.', else "Illegal filename. character
 * <c> not allowed." naming the first illegal byte (without a newline). */
G_API int G_legal_filename(const char *s);

/*
 * Prompts for a map name.  Each writes prompt (when not empty), a line
 * naming what is asked for by label (element when label is null or empty)
 * and "> " to standard error, then reads one line of standard input; white
 * space around the answer is dropped.  The accepted name goes into name
 * (GNAME_MAX bytes), bare: a "name@mapset" answer leaves "name" there.
 * A name that is too long (GNAME_MAX or more characters), fails
 * G_legal_filename, or does not suit the prompt is refused with its
 * reason on standard error and asked again, at most ten times.
 * Result: the mapset of the map, library-owned and valid for the life of
 * the process as G_find_file's result; or null, with name "", for an
 * empty line, end of input, ten refused answers, or (except G_ask_old) no
 * current mapset.
 *   G_ask_old: an existing map, searched as G_find_file does; a qualified
 *     answer names its mapset.
 *   G_ask_new: a map that does not exist in the current mapset yet.
 *   G_ask_any: any name; with warn non-zero, a map that exists in the
 *     current mapset is taken only when the answer to "Overwrite? (y/n)"
 *     begins with 'y' or 'Y'.
 *   G_ask_in_mapset: a map that exists in the current mapset.
 * New and in-mapset answers may be qualified only by the current mapset;
 * their result is the current mapset.
 */
G_API const char *G_ask_old(const char *prompt, char *name, const char *element, const char *label);
G_API const char *G_ask_new(const char *prompt, char *name, const char *element, const char *label);
G_API const char *G_ask_any(const char *prompt, char *name, const char *element, const char *label,
                            int warn);
G_API const char *G_ask_in_mapset(const char *prompt, char *name, const char *element,
                                  const char *label);

/* Vector maps live in element "dig".  G_find_vector and G_find_vector2
 * are G_find_file and G_find_file2 on "dig" (their result is library-owned
 * and valid for the life of the process); the four prompts are the
 * prompts above on element "dig" with the label "vector" (G_ask_vector_any
 * always warns before an overwrite). */
G_API const char *G_find_vector(const char *name, const char *mapset);
G_API const char *G_find_vector2(const char *name, const char *mapset);
G_API const char *G_ask_vector_new(const char *prompt, char *name);
G_API const char *G_ask_vector_old(const char *prompt, char *name);
G_API const char *G_ask_vector_any(const char *prompt, char *name);
G_API const char *G_ask_vector_in_mapset(const char *prompt, char *name);

/* Title of a vector map: the second line of its file in element
 * "dig_cats" (the first line, whatever its length, is skipped), cut to 99
 * characters and stripped of white space at both ends.  A fresh string
 * for G_free, never null: "" when the map has no such file or the file
 * has fewer than two lines. */
G_API char *G_get_dig_title(const char *name, const char *mapset);
/* Title of a site list in element "site_lists", from its header (see
 * P_site.h), stripped of white space at both ends.  A string for G_free,
 * never null: "" when the list is missing, its header is damaged, or it
 * has no title. */
G_API char *G_get_sites_title(const char *name, const char *mapset);
/* The directory of the database: G_getenv("GISDBASE") itself, or null
 * when unset.  Not a copy: the pointer stays valid until GISDBASE is set
 * or unset again with G_setenv, or, for a value of the process
 * environment, until the environment's GISDBASE changes; copy the text
 * to keep it longer. */
G_API const char *G_gisdbase(void);

/* ===================================================================== */
/* Process and terminal                                                   */
/* ===================================================================== */
/*
 * The program's name, its completion message and the host name
 * (progrm_nme, done_msg, mach_name).
 */

/* The registered program name: "?" until G_set_program_name is called.
 * Never null; every name returned stays valid for the life of the process,
 * also after a later registration replaces it. */
G_API const char *G_program_name(void);
/* Registers the program name from a path or command word: everything
 * after the last '/', or the whole text ("/usr/bin/r.info" -> "r.info",
 * "g.list" -> "g.list", "bin/" -> "").  A null path leaves the name as it
 * is.  Returns 0. */
G_API int G_set_program_name(const char *path);
/* Prints "<program name> complete. <msg>\n" when the process runs under
 * the login of the user that G_whoami reports (getlogin and G_whoami give
 * the same name) and standard output is a terminal (else standard error,
 * when that is one).  A null msg counts as "".  Returns 0 when it printed,
 * 1 when it did not (no login name, another user, no terminal). */
G_API int G_done_msg(const char *msg);
/* The host name (at most 127 bytes; a longer one is cut to 127), or ""
 * when the system gives none.  A static buffer that every call fills
 * again, so an earlier result changes with the next call. */
G_API const char *G__machine_name(void);

/*
 * Terminal and help (gishelp, clear_scrn, intr_char).
 */

/* Shows the help file $GISBASE/txt/<topic>/<command> (command null:
 * "gen_help") through the user's pager: writes "one moment...\n" on
 * standard error, flushes standard output (what the program printed comes
 * first) and runs "$TOVAK_PAGER '<path>'" with the shell, waiting for it.
 * The path is quoted for the shell, so blanks, ';', '$', '`' and '\'' in
 * the topic or command are part of the one path argument; the variable
 * itself is expanded, so a pager setting may carry options.  A path that
 * would begin with '-' (a relative GISBASE) is given as "./<path>", so the
 * pager never takes it for an option.  When TOVAK_PAGER is unset, empty
 * or only blanks (space, tab, newline), the text is copied to standard
 * output instead (the shell would otherwise run the help file itself).
 * When GISBASE is unset, topic is null, the command is empty or ".", holds
 * '/' or either name has a ".." component, the path does not fit 1023
 * bytes or is not a readable regular file (a directory, for one), writes
 * "No help available for command [<command>]\n" on standard error
 * instead.  Returns 0 in every case. */
G_API int G_gishelp(const char *topic, const char *command);
/* Clears the screen by running "clear" through the shell; a failing
 * "clear" is ignored.  Returns 0. */
G_API int G_clear_screen(void);
/* The interrupt character of the terminal on standard error, 0 to 255
 * (never sign-extended; 0 when the terminal has it disabled).  When
 * standard error is no terminal, 3 (control-C, the usual interrupt
 * character). */
G_API int G_intr_char(void);

/*
 * Process priority and user identity (set_prior).  They change the whole
 * process and are meant for its main thread.
 */

/* No effect; returns 0. */
G_API int init_priority(void);
/* Raises the process priority to the nice value -10.  The change is tried
 * with the user IDs as they are; only when the system refuses it is it
 * tried again with the real and effective user IDs exchanged around it (a
 * super-user acting as an ordinary user).  The IDs are the same afterwards
 * as before.  Returns 0 when it raised it now, 1 when it was raised already
 * (nothing is done then).  A change that the system refuses both ways is
 * not reported: the result is still 0. */
G_API int set_priority(void);
/* Sets the process priority back to the nice value 0, raised or not, tried
 * as set_priority tries it.  Returns 0. */
G_API int unset_priority(void);
/* Gives up super-user privileges for good.  The chosen ID is the effective
 * user ID, or the real one when the effective ID is 0.  The effective and
 * saved set-user-IDs become the chosen one, and so does the real ID when it
 * is 0 (an ordinary real ID is kept: a program set-user-ID to an ordinary
 * account still knows who ran it).  Returns 0 when afterwards none of the
 * real, effective and saved user IDs is 0 and the effective one is the
 * chosen one, so that no way back to the super-user remains.  Otherwise
 * (all IDs 0, or the system refused) writes "Set_uid_to_user () failed!\n"
 * on standard error and returns -1. */
G_API int set_uid_to_user(void);

/* ===================================================================== */
/* Text normalisation                                                     */
/* ===================================================================== */
/* In-place rewrites of NUL-terminated strings (mapcase, ascii_chk,
 * nl_to_spaces).  Bytes are ASCII in every locale; bytes from 0x80 up are
 * never case-mapped.  None allocates; a null string is left alone. */

/* 'A'..'Z' to 'a'..'z' in place; returns s. */
G_API char *G_tolcase(char *s);
/* 'a'..'z' to 'A'..'Z' in place; returns s. */
G_API char *G_toucase(char *s);
/* Keeps only printable ASCII (0x20..0x7E), turning each tab into a space
 * and removing every other byte (control bytes, DEL, bytes from 0x80 up);
 * the string can only get shorter.  Returns 0. */
G_API int G_ascii_check(char *s);
/* Each newline becomes a space (a carriage return stays); returns 0. */
G_API int G_newlines_to_spaces(char *s);

#ifdef __cplusplus
}
#endif

#endif /* TOVAK_GISDEFS_H */
