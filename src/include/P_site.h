/*
 * P_site.h - site list header services of the tovak core GIS library.
 */
#ifndef TOVAK_P_SITE_H
#define TOVAK_P_SITE_H

#include "gis.h"

#ifdef __cplusplus
extern "C" {
#endif

/* @@SITES@@ */

#ifdef __cplusplus
}
#endif

#endif /* TOVAK_P_SITE_H */
