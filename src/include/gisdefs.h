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
/* @@KEYVALUE@@ */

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
 * standard error and runs "$TOVAK_PAGER '<path>'" with the shell, waiting
 * for it.  The path is quoted for the shell, so blanks, ';', '$', '`' and
 * '\'' in the topic or command are part of the one path argument; the
 * variable itself is expanded, so a pager setting may carry options.
 * When GISBASE is unset, topic is null, the path does not fit 1023 bytes
 * or the file is not readable, writes "No help available for command
 * [<command>]\n" on standard error instead.  Returns 0 in every case. */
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
/* Raises the process priority to the nice value -10, with the real and
 * effective user IDs exchanged around the change.  Returns 0 when it
 * raised it now, 1 when it was raised already (nothing is done then).  A
 * change that the system refuses is not reported: the result is still 0. */
G_API int set_priority(void);
/* Sets the process priority back to the nice value 0 (the IDs exchanged
 * around the change as above), raised or not.  Returns 0. */
G_API int unset_priority(void);
/* Gives up super-user privileges for good: setuid with the effective user
 * ID, or with the real one when the effective ID is 0.  Returns 0 when
 * both the real and the effective user ID are now that ID.  Otherwise
 * (both IDs 0, setuid refused, or an ID left different) writes
 * "Set_uid_to_user () failed!\n" on standard error and returns -1. */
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
