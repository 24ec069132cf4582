/*
 * gisdefs.h - the functions of the tovak core GIS library.
 *
 * Included by gis.h; include gis.h rather than this header.  Every function
 * has C linkage.  Sections follow the families of the library; each
 * function's comment says what it does, its results and who owns what it
 * returns: a fresh copy for G_free, a static buffer that the next call
 * overwrites, or a pointer that the library keeps valid.
 */
#ifndef TOVAK_GISDEFS_H
#define TOVAK_GISDEFS_H

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
#  define G_PRINTF(f, a) __attribute__((format(printf, f, a)))
#  define G_NORETURN __attribute__((noreturn))
#else
#  define G_PRINTF(f, a)
#  define G_NORETURN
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
 * line terminator ("\n", "\r\n" or a lone "\r"); the rest of a longer line
 * is dropped.  Returns 1, or 0 at end of input (buf then holds "").
 * n must be at least 1. */
G_API int G_getl(char *buf, int n, FILE *fp);

/* ===================================================================== */
/* Messages (error)                                                       */
/* ===================================================================== */

/* Prints "WARNING: <text>\n" on standard error.  Callers that hand over
 * text they composed pass it through "%s".  Returns 0. */
G_API int G_warning(const char *fmt, ...) G_PRINTF(1, 2);
/* Prints "ERROR: <text>\n" on standard error and exits with status 1. */
G_API G_NORETURN void G_fatal_error(const char *fmt, ...) G_PRINTF(1, 2);

/* ===================================================================== */
/* GIS variables and the current mapset (env)                             */
/* ===================================================================== */

/* Value of a GIS variable (GISBASE, GISDBASE, LOCATION_NAME, MAPSET): the
 * one set in this process with G_setenv, else the process environment's,
 * else null.  The pointer stays valid until the variable is set again. */
G_API const char *G_getenv(const char *name);
/* Sets a GIS variable for this process (a copy is kept); a null value
 * unsets it.  The process environment is not changed.  Returns 0. */
G_API int G_setenv(const char *name, const char *value);
/* Name of the current mapset (MAPSET), or "" when unset.  Library-owned. */
G_API const char *G_mapset(void);
/* Name of the current location (LOCATION_NAME), or "".  Library-owned. */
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
 * mapset directory itself.  A file name must be a legal file name: not
 * empty, not starting with '.', only the bytes '!' to '~' less '/', '"'
 * and '\''.  Elements may hold '/' but no empty, "." or ".." component.
 */

/* Creates or truncates element/name in the current mapset for writing
 * (mode 0666 less the umask).  Null for an illegal name or element, an
 * unset database, or a file that cannot be created. */
G_API FILE *G_fopen_new(const char *element, const char *name);
/* Opens element/name of a mapset for reading.  A null or empty mapset
 * searches the current mapset, then "PERMANENT"; name may be qualified as
 * "name@mapset".  Null when the file is not found or cannot be opened. */
G_API FILE *G_fopen_old(const char *element, const char *name, const char *mapset);
/* Mapset that holds element/name, searched as G_fopen_old does (a
 * qualified "name@mapset" names its mapset), or null.  The pointer stays
 * valid until the next call of G_find_file or G_find_file2.  The name is
 * never changed.  G_find_file2 is the same operation. */
G_API const char *G_find_file(const char *element, const char *name, const char *mapset);
G_API const char *G_find_file2(const char *element, const char *name, const char *mapset);
/* Removes element/name of the current mapset: 1 removed, 0 no such file,
 * -1 the name is illegal or the file could not be removed. */
G_API int G_remove(const char *element, const char *name);
/* Path of element/name in a mapset (null or "": the current one) into
 * path, at most size bytes: 0, or -1 when it does not fit or the names
 * are illegal. */
G_API int G__file_name(char *path, size_t size, const char *element,
                       const char *name, const char *mapset);

/* ===================================================================== */
/* The window (window, rd_cellhd)                                         */
/* ===================================================================== */

/* Reads the current mapset's "WIND" file into window: 1, or -1 when it is
 * missing or not a valid window (the record is then unchanged). */
G_API int G_get_window(struct Cell_head *window);
/* Makes window the window of this process (for G_window_rows and
 * friends, and for reading and writing raster rows).  Returns 1. */
G_API int G_set_window(const struct Cell_head *window);
/* Rows, columns and projection code of the window of this process.  Until
 * a window is set, the mapset's "WIND" is read on first use; without one
 * the window is empty (0 rows and columns, projection 0). */
G_API int G_window_rows(void);
G_API int G_window_cols(void);
G_API int G_projection(void);
/* Parses the text of a window (ten lines) or raster header (twelve) into
 * cellhd: 1, or -1 when a line is missing, unknown, repeated or does not
 * parse (cellhd is then unchanged).  Exact inverse of G__write_Cell_head. */
G_API int G__read_Cell_head(FILE *fp, struct Cell_head *cellhd, int is_cellhd);

/* Latitude, longitude and resolution as degrees, minutes and seconds,
 * into buf (at least 64 bytes):
 *   G_lat_format(45.50416667) -> "45:30:15N", G_lat_format(-10) -> "10S",
 *   G_lon_format(-120.5) -> "120:30W", G_llres_format(0.25) -> "0:15".
 * The value is rounded to the nearest 1e-8 second first; seconds keep up
 * to eight decimals with trailing zeros trimmed.  Zero seconds are left
 * out; zero minutes are left out when the seconds are too.  0 takes "N"
 * or "E"; a resolution has no letter.  Latitudes are not folded into
 * -90..90 nor longitudes into -180..180.  NaN and infinities are printed
 * as "nan" and "inf" with no letter.  All return 0. */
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
 * when the file cannot be created or a write or the close fails.  No
 * message. */
G_API int G__put_window(const struct Cell_head *window, const char *element, const char *name);
/* G__put_window(window, "", "WIND"): the current mapset's window. */
G_API int G_put_window(const struct Cell_head *window);
/* Stores the header of raster map name in element "cellhd" of the current
 * mapset, in the raster header form.  0 written; -1 with the warning
 * "Unable to create header file for [name]" when the name is not a legal
 * file name, the file cannot be created, or a write or the close fails. */
G_API int G_put_cellhd(const char *name, const struct Cell_head *cellhd);

/* A northing, easting or resolution as text into buf (callers give 1024
 * bytes; 320 suffice).  Under PROJECTION_LL through G_lat_format,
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
G_API int G_adjust_window_to_box(const struct Cell_head *src, struct Cell_head *dst,
                                 int rows, int cols);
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
/* @@RASTER@@ */

/* ===================================================================== */
/* Colour tables                                                          */
/* ===================================================================== */
/* @@COLOUR@@ */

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
 * length.  A line ends at "\n", "\r\n" or a lone "\r"; a NUL byte ends
 * the text of its line.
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
 * (a key holding ':', '\n' or '\r', or a value holding '\n' or '\r') is
 * not written either.  Every other pair is written even after a failure.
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
/* @@MEASURE@@ */

/* ===================================================================== */
/* Map names, vector maps, prompts and titles                             */
/* ===================================================================== */
/* @@NAMES@@ */

/* ===================================================================== */
/* Process and terminal                                                   */
/* ===================================================================== */
/* @@PROCESS@@ */

/* ===================================================================== */
/* Text normalisation                                                     */
/* ===================================================================== */
/* @@TEXT@@ */

#ifdef __cplusplus
}
#endif

#endif /* TOVAK_GISDEFS_H */
