/*
 * gis.h - records, cell types and codes of the tovak core GIS library.
 *
 * Include this header in every program that calls the core library; it
 * declares the records that programs fill and pass (the region and raster
 * header, colour tables, key/value lists, site list headers), the raster
 * cell types and their map type codes, and, through gisdefs.h, every
 * function of the library.  It compiles as C11 and as C++.
 *
 * Records belong to the caller, as a rule as local variables: the library
 * fills, reads or releases what hangs off them, never the record itself.
 */
#ifndef TOVAK_GIS_H
#define TOVAK_GIS_H

#include <stdio.h>

#include "tovak_version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Export macro: the library is built with hidden visibility, and only the
 * declarations marked G_API form its interface. */
#ifndef G_API
#if defined(__GNUC__) || defined(__clang__)
#define G_API __attribute__((visibility("default")))
#else
#define G_API
#endif
#endif

/* Largest map and mapset name buffers, terminator included. */
#define GNAME_MAX 256
#define GMAPSET_MAX 256

/* Projection codes.  Only PROJECTION_LL changes behaviour anywhere: its
 * coordinates and resolutions are degrees of latitude and longitude. */
#define PROJECTION_XY 0
#define PROJECTION_UTM 1
#define PROJECTION_SP 2
#define PROJECTION_LL 3

/* Raster cell types and their map type codes (sizes 4, 4 and 8 bytes). */
typedef int CELL;     /* signed 32-bit integer */
typedef float FCELL;  /* 32-bit IEEE float */
typedef double DCELL; /* 64-bit IEEE double */
typedef int RASTER_MAP_TYPE;
#define CELL_TYPE 0
#define FCELL_TYPE 1
#define DCELL_TYPE 2

/*
 * The region (window) and raster header record: twelve members and nothing
 * else, so that a copy of the whole record carries exactly these.  In a
 * consistent record rows == (north - south) / ns_res and
 * cols == (east - west) / ew_res; the writers do not enforce it.
 */
struct Cell_head {
    int format;     /* storage format code of a raster map's cells */
    int compressed; /* compression indicator of a raster map's cells */
    int rows;       /* rows of the grid */
    int cols;       /* columns of the grid */
    int proj;       /* projection code; PROJECTION_LL for degrees */
    int zone;       /* projection zone, stored and written unchanged */
    double ew_res;  /* width of one cell, in the projection's units */
    double ns_res;  /* height of one cell */
    double north;   /* northern edge (a latitude under PROJECTION_LL) */
    double south;   /* southern edge */
    double east;    /* eastern edge (a longitude under PROJECTION_LL) */
    double west;    /* western edge */
};

/* One end of a colour rule: a value and its colour, components 0..255. */
struct Color_Value {
    DCELL value;
    unsigned char red;
    unsigned char grn;
    unsigned char blu;
};

/* A node of a rule list: the rule's two ends, then the link to the next
 * node (null at the end).  Nodes are released with the platform's free(). */
struct Color_Rule {
    struct Color_Value low;
    struct Color_Value high;
    struct Color_Rule *next;
};

/* One rule set of a colour table with its two lookup caches.  The cache
 * arrays are valid only while their `active` flag is non-zero, and are
 * released with the platform's free(). */
struct Color_Rule_Set {
    struct Color_Rule *rules; /* head of the list; null when empty */
    int rule_count;
    struct {
        unsigned char *red; /* per whole value, ceil(min) to floor(max) */
        unsigned char *grn;
        unsigned char *blu;
        unsigned char *set; /* 1 where a rule covers the value */
        int nalloc;         /* whole values held; 0 when too many to hold */
        int active;
    } lookup;
    struct {
        DCELL *vals;               /* sorted distinct ends of the rules */
        struct Color_Rule **rules; /* rule in force at vals[k] (entry 2k) and
                                      between vals[k] and vals[k+1] (2k+1) */
        int count;                 /* number of vals */
        int active;
    } fp_lookup;
    DCELL min; /* range of the set; min > max while it has no rule */
    DCELL max;
};

/* A colour table.  Initialise with G_init_colors (or a builder that does)
 * before any other use; release with G_free_colors. */
struct Colors {
    int status;       /* 0 after G_init_colors and G__color_reset; not read */
    DCELL shift;      /* subtracted from a value before it is looked
                         up: the colours move up by shift */
    int inverted;     /* non-zero: components are 255 minus the rule's */
    int floating;     /* non-zero: a table for floating-point values; set
                         only by the caller, read by G_get_color_range */
    int extra_flag_1; /* reserved; kept at 0 */
    int null_set;     /* non-zero once a null colour was set */
    int extra_flag_2; /* reserved; kept at 0 */
    int undef_set;    /* non-zero once a default colour was set */
    struct Color_Rule_Set ordinary_rules;
    struct Color_Rule_Set modular_rules;
    DCELL min; /* range of the table; min > max while unset */
    DCELL max;
    unsigned char null_red, null_grn, null_blu;    /* colour of null cells */
    unsigned char undef_red, undef_grn, undef_blu; /* colour of uncovered values */
};

/* A list of key/value string pairs.  count, the allocation and the two
 * parallel arrays come first; the index behind them is the library's. */
struct Key_Value {
    int count;     /* number of pairs */
    int nalloc;    /* entries allocated in keys and values */
    char **keys;   /* keys, in list order */
    char **values; /* values, parallel to keys */
    void *index;   /* the library's key index; not for callers */
};

/* Header of a site list (see P_site.h for its text form): six members,
 * each null or a string for G_free, in this fixed order. */
struct Site_list_head {
    char *name;   /* name of the list */
    char *title;  /* title, as G_get_sites_title returns it */
    char *desc;   /* description */
    char *form;   /* format of the site records */
    char *labels; /* labels of the record fields */
    char *stime;  /* time stamp, as text */
};

#ifdef __cplusplus
}
#endif

#include "gisdefs.h"

#endif /* TOVAK_GIS_H */
