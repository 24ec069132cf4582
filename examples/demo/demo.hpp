// demo.hpp - the steps of tovak-demo, one GIS program that walks through
// the library on a database of its own.  Each step is a function in a file
// of its own, named after the family it shows; the few helpers that every
// step needs are declared here and live in helpers.cpp.
#ifndef TOVAK_DEMO_HPP
#define TOVAK_DEMO_HPP

#include <string>

#include "gis.h"

struct DemoOptions {
    std::string db = "demo-db";  // the database directory (GISDBASE)
    bool ll = false;             // a latitude-longitude region
    bool mask = false;           // put a MASK in force
    bool random = false;         // random colours instead of a grey scale
};

// The region of the demo: UTM, or latitude-longitude with --ll.
struct Cell_head demo_region(bool ll);

// Each step prints what it did and returns false on a failure, which it
// has already reported on standard error.
bool step_process(const char *argv0);  // first: registers the program name
bool step_region(const DemoOptions &opt);
bool step_raster(const DemoOptions &opt);
bool step_color(const DemoOptions &opt);
bool step_keyvalue(const DemoOptions &opt);
bool step_measure(const DemoOptions &opt);

// Reports a failure as "<program>: <message>" on standard error and
// returns false, so that a step can end with "return fail(...)".
bool fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Prints a database file under a heading, each line indented: the file
// element/name of the current mapset ("" as element: the mapset's own
// files, such as WIND).  False, reported, when it cannot be read.
bool print_file(const char *heading, const char *element, const char *name);

// A progress line on standard error while a step works through the rows
// of the window: "<what>: NN%", rewritten in place with '\r' and wiped when
// the work ends.  Only a terminal gets it; a log file or a pipe that
// catches standard error never sees it.
class Progress {
public:
    Progress(const char *what, int rows);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;
    void row_done(int row);  // row counts from 0
    void done();             // wipes the line; the destructor calls it too

private:
    std::string what_;
    int rows_;
    int shown_ = -1;    // the percentage on the line, -1 before the first
    size_t width_ = 0;  // characters on the line, to wipe them at the end
    bool on_ = false;
};

#endif
