// demo.hpp - the steps of tovak-demo, one GIS program that walks through
// the library on a database of its own.  Each step is a function in a file
// of its own, named after the family it shows.
#ifndef TOVAK_DEMO_HPP
#define TOVAK_DEMO_HPP

#include <string>

struct DemoOptions {
    std::string db = "demo-db"; // the database directory (GISDBASE)
    bool ll = false;            // a latitude-longitude region
    bool mask = false;          // put a MASK in force
    bool random = false;        // random colours instead of a grey scale
};

// Each step prints what it did and returns false on a failure.
bool step_process(const char *argv0);  // first: registers the program name
bool step_region(const DemoOptions &opt);
bool step_raster(const DemoOptions &opt);
bool step_measure(const DemoOptions &opt);
bool step_colour(const DemoOptions &opt);
bool step_keyvalue(const DemoOptions &opt);

#endif
