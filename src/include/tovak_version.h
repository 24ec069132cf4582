/*
 * tovak_version.h - the version of the tovak libraries.
 *
 * gis.h and datetime.h include this header.  The numbers are the version
 * of the libraries whose headers these are: the build reads them from here,
 * so they are also the version of the shared libraries, of tovak.pc, of the
 * CMake package Tovak and of the Debian package.  A program can test them
 * before it uses a function that a later version added:
 *
 *     #if TOVAK_VERSION >= 200   (0.2.0 or later)
 *
 * It compiles as C11 and as C++.
 */
#ifndef TOVAK_VERSION_H
#define TOVAK_VERSION_H

#define TOVAK_VERSION_MAJOR 0
#define TOVAK_VERSION_MINOR 1
#define TOVAK_VERSION_PATCH 0

/* The three numbers as text, "MAJOR.MINOR.PATCH". */
#define TOVAK_VERSION_STRING "0.1.0"

/* One number that grows with each release: MAJOR * 10000 + MINOR * 100 +
 * PATCH, so 0.1.0 is 100 (each part below 100). */
#define TOVAK_VERSION (TOVAK_VERSION_MAJOR * 10000 + TOVAK_VERSION_MINOR * 100 + TOVAK_VERSION_PATCH)

#endif
