// testdb.hpp - a real, temporary GIS database for one test: location
// "demo" with mapsets "PERMANENT" and the current one, removed afterwards.
#ifndef TOVAK_TESTDB_HPP
#define TOVAK_TESTDB_HPP

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "G.h"
#include "gis.h"

namespace tovak::testing {

// Leaves no database current: the variables unset, no window set.
inline void forget_database() {
    G_setenv("GISDBASE", nullptr);
    G_setenv("LOCATION_NAME", nullptr);
    G_setenv("MAPSET", nullptr);
    G__.window_set = 0;
}

class TestDb {
public:
    // parent: where the database directory is made; a test that writes
    // many files chooses a file system in memory, where syncs cost nothing.
    explicit TestDb(const std::string &mapset = "user1", const std::string &parent = "/tmp") {
        std::string tmpl = parent + "/tovak-test-XXXXXX";
        root_ = ::mkdtemp(tmpl.data());
        std::filesystem::create_directories(root_ + "/demo/PERMANENT");
        std::filesystem::create_directories(root_ + "/demo/" + mapset);
        G_setenv("GISDBASE", root_.c_str());
        G_setenv("LOCATION_NAME", "demo");
        G_setenv("MAPSET", mapset.c_str());
        G__.window_set = 0;
    }
    ~TestDb() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        forget_database();
    }
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    const std::string &root() const { return root_; }
    // Path of a file below a mapset directory (default: the current one).
    std::string path(const std::string &rel, const std::string &mapset = "") const {
        return root_ + "/demo/" + (mapset.empty() ? std::string(G_mapset()) : mapset) + "/" + rel;
    }
    // Whole contents of a file, or "" when it does not exist.
    static std::string slurp(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void write(const std::string &file, const std::string &text) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::string root_;
};

}  // namespace tovak::testing

#endif
