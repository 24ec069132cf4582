/*
 * P_site.h - site list header services of the tovak core GIS library.
 */
#ifndef TOVAK_P_SITE_H
#define TOVAK_P_SITE_H

#include "gis.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * A site list file begins with a text header; the site records follow it.
 * The header is a block of lines, each ended by "\n" ("\r\n" is read too;
 * any other carriage return is an ordinary byte of its line):
 *
 *   site list header
 *   name|<name of the list>
 *   title|<title>
 *   desc|<description>
 *   form|<format of the records>
 *   labels|<labels of the record fields>
 *   time|<time stamp>
 *   end of header
 *
 * The first and last lines are fixed.  Between them stands one line per
 * member of struct Site_list_head that is present: its key, '|' and the
 * value, everything up to the line end, taken as it stands (white space
 * included).  The writer puts them in the order above; the reader takes
 * any order.  A header line holds at most 65535 bytes.
 */

/* Reads the header at the current position of fp and leaves fp at the
 * line after it.  0 on success: each member of head is then null (its
 * line was absent) or a fresh string for G_free.  -1 when fp or head is
 * null, or the header is missing or damaged (a wrong first line, end of
 * input before the last line, a line without '|', an unknown or repeated
 * key, a NUL byte, a line whose text ends in a carriage return (as in
 * "\r\r\n"), a line longer than 65535 bytes); all members are then null.
 * head may come uninitialised: members are overwritten, never released. */
G_API int G_site_get_head(FILE *fp, struct Site_list_head *head);
/* Writes head as a header at the current position of fp and flushes fp;
 * null members are left out.  0, or -1 when fp or head is null, when a
 * member holds a newline, ends in a carriage return (neither would read
 * back) or makes a line longer than 65535 bytes (nothing is written
 * then), or when a write fails. */
G_API int G_site_put_head(FILE *fp, const struct Site_list_head *head);

#ifdef __cplusplus
}
#endif

#endif /* TOVAK_P_SITE_H */
