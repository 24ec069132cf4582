// Running out of memory: every public function gives the fatal error
// "ERROR: Out of memory" and status 1, never an abort.
//
// The hook of fail_alloc.hpp fails the k-th allocation of a child process
// (operator new everywhere; malloc, calloc and realloc too in builds
// without AddressSanitizer).  It is linked into this program rather than
// preloaded as a shim: AddressSanitizer intercepts malloc itself, and a
// replaced operator new works under it.  A workload that calls every
// module of the libraries through their C interface runs once for each k,
// from the first allocation to one past the last; where the library
// survived the failure, once more with every later allocation failing
// too.  A run may end in exactly two ways: status 0 (the library took the
// failure as an ordinary failed operation, such as a stream that could not
// be opened), or status 1 with "ERROR: Out of memory" as the last line of
// standard error.  A signal (an exception that escapes into a C caller
// aborts it), any other status or a sanitizer report fails the test.
// Runs go four at a time, each in a mapset of its own that starts empty.
//
// TOVAK_OOM_CASE=k (with TOVAK_OOM_PERSISTENT=1 for the persistent mode)
// runs only failure point k and prints what the child wrote, to study one
// case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "P_datetime.h"
#include "P_site.h"
#include "datetime.h"
#include "fail_alloc.hpp"
#include "gis.h"
#include "raster_fixture.hpp"
#include "subprocess.hpp"
#include "testdb.hpp"

namespace {

using tovak::testing::Outcome;
using tovak::testing::TestDb;
namespace fail_alloc = tovak::testing::fail_alloc;

constexpr const char *out_of_memory = "ERROR: Out of memory\n";

bool ends_with(const std::string &s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// ---------------------------------------------------------------------
// The workload.  It calls the libraries only through their C interface,
// on stack buffers: it must not allocate through C++ itself, or a failure
// meant for the library would hit the test instead.  Results are not
// looked at; a failed step only makes later steps fail as well.

void write_map(const char *name, RASTER_MAP_TYPE type) {
    int fd = G_open_raster_new(name, type);
    DCELL *row = G_allocate_d_raster_buf();
    for (int r = 0; r < G_window_rows(); ++r) {
        for (int c = 0; c < G_window_cols(); ++c)
            row[c] = (r + c) % 5 == 0 ? std::nan("") : r * 10.0 + c / 4.0;
        G_put_raster_row(fd, row, DCELL_TYPE);
    }
    G_free(row);
    G_close_cell(fd);
}

// Every row of map name as cells of type, and each row's colours.
void read_map(const char *name, RASTER_MAP_TYPE type, Colors *colors) {
    int fd = G_open_cell_old(name, "");
    void *buf = G_allocate_raster_buf(type);
    unsigned char red[64], grn[64], blu[64], nulls[64];
    for (int r = 0; r < G_window_rows(); ++r) {
        G_get_raster_row(fd, buf, r, type);
        if (G_window_cols() <= 64)
            G_get_raster_row_colors(fd, r, colors, red, grn, blu, r % 2 ? nulls : nullptr);
    }
    G_free(buf);
    (void)G_get_raster_map_type(fd);
    G_close_cell(fd);
}

void region_and_text() {
    char buf[1024];
    Cell_head w = tovak::testing::grid(6, 8);
    G_put_window(&w);
    Cell_head got{};
    G_get_window(&got);
    G__put_window(&w, "windows", "saved");
    (void)G_window_rows();
    (void)G_window_cols();
    (void)G_projection();
    G_format_northing(45.5, buf, PROJECTION_LL);
    G_format_easting(-170.25, buf, PROJECTION_LL);
    G_format_resolution(0.125, buf, PROJECTION_LL);
    G_format_northing(w.north, buf, w.proj);
    G_lat_format(-45.25, buf);
    G_lon_format(170.5, buf);
    G_llres_format(1.0 / 3600, buf);
    std::strcpy(buf, "12.5000");
    G_trim_decimal(buf);
    Cell_head box{};
    G_adjust_window_to_box(&w, &box, 3, 4);
    double e1 = 175, e2 = -175, n = 95, s = -95, e = 400, west = -400;
    G_shortest_way(&e1, &e2);
    G_limit_north(&n, PROJECTION_LL);
    G_limit_south(&s, PROJECTION_LL);
    G_limit_east(&e, PROJECTION_LL);
    G_limit_west(&west, PROJECTION_LL);

    char text[] = "Mixed Case\tand\nlines\x01";
    G_tolcase(text);
    G_toucase(text);
    G_newlines_to_spaces(text);
    G_ascii_check(text);

    char *copy = G_store("  spaced  ");
    G_strip(copy);
    G_free(copy);
    void *p = G_malloc(16);
    p = G_realloc(p, 64);
    G_copy(p, "abc", 4);
    G_free(p);
    G_free(G_calloc(4, 8));
    G_warning("%s", "a warning");
}

void database(const char *mapset) {
    char name[64];
    Cell_head w = tovak::testing::grid(6, 8);
    std::snprintf(name, sizeof name, "loc-%s", mapset);
    G_make_location(name, &w);
    std::snprintf(name, sizeof name, "%sx", mapset);
    G_make_mapset(name);
    Cell_head set{};
    G_get_set_window(&set);
    (void)G_last_error();
}

void files(const char *mapset) {
    char buf[256];
    if (FILE *fp = G_fopen_new("notes", "hello")) {
        std::fputs("one\r\ntwo\n", fp);
        std::fclose(fp);
    }
    if (FILE *fp = G_fopen_old("notes", "hello", "")) {
        while (G_getl(buf, sizeof buf, fp)) {
        }
        std::fclose(fp);
    }
    G__file_name(buf, sizeof buf, "notes", "hello", "");
    (void)G_find_file("notes", "hello", "");
    std::snprintf(buf, sizeof buf, "hello@%s", mapset);
    (void)G_find_file2("notes", buf, "");
    G_remove("notes", "hello");
    (void)G_gisdbase();
    (void)G_location();
    (void)G_mapset();
}

void rasters_and_colors() {
    write_map("elev", FCELL_TYPE);
    write_map("soil", CELL_TYPE);
    G_put_reclass("elev_rc", "elev", "");
    char name[GNAME_MAX], mapset[GMAPSET_MAX];
    G_is_reclass("elev_rc", "", name, mapset);
    G_put_reclass("MASK", "soil", "");
    (void)G_maskfd();
    (void)G_mask_info();
    G__mask_info(name, mapset);

    CELL *cells = G_allocate_cell_buf();
    G_zero_cell_buf(cells);
    G_set_null_value(cells, 2, CELL_TYPE);
    (void)G_is_null_value(G_incr_void_ptr(cells, sizeof(CELL)), CELL_TYPE);
    G_free(cells);
    void *fbuf = G_allocate_f_raster_buf();
    G_zero_raster_buf(fbuf, FCELL_TYPE);
    G_free(fbuf);
    G_free(G_allocate_c_raster_buf());
    G_free(G_allocate_null_buf());
    G_free(G__allocate_null_bits(G__null_bitstream_size(20) * 8));
    int devnull = ::open("/dev/null", O_WRONLY);
    G_write_zeros(devnull, 3000);
    ::close(devnull);

    Colors grey, fp, random, rules;
    G_make_grey_scale_colors(&grey, 0, 100);
    G_add_grey_scale_colors(&grey, 200, 300);
    G_make_grey_scale(&grey, 1, -1);
    G_make_grey_scale_fp_colors(&fp, 0.0, 0.3);
    G_make_random_colors(&random, 1, 50);
    G_init_colors(&rules);
    DCELL lo = 0, hi = 60;
    G_add_d_raster_color_rule(&lo, 0, 0, 0, &hi, 255, 128, 0, &rules);
    G_add_modular_color_rule(0, 10, 20, 30, 9, 200, 100, 0, &rules);
    G_set_null_value_color(0, 0, 255, &rules);
    G_set_default_color(9, 9, 9, &rules);
    G_set_color_range(0, 80, &rules);
    G_set_d_color_range(0, 90, &rules);
    CELL cmin, cmax;
    DCELL dmin, dmax;
    G_get_color_range(&cmin, &cmax, &rules);
    G_get_d_color_range(&dmin, &dmax, &rules);
    G_shift_colors(1, &rules);
    G_shift_d_colors(0.5, &rules);
    G_invert_colors(&rules);
    float fr, fg, fb;
    G_color_values("orange", &fr, &fg, &fb);
    (void)G_color_name(3);

    const CELL crow[] = {0, 5, 70, INT_MIN};
    const FCELL frow[] = {0.0f, 0.3f, 55.5f, NAN};
    const DCELL drow[] = {-1.0, 0.15, 59.5, NAN};
    unsigned char r[4], g[4], b[4], set[4];
    for (Colors *c : {&grey, &fp, &random, &rules}) {
        G_lookup_raster_colors(crow, r, g, b, set, 4, c, CELL_TYPE);
        G_lookup_raster_colors(frow, r, g, b, nullptr, 4, c, FCELL_TYPE);
        G_lookup_raster_colors(drow, r, g, b, set, 4, c, DCELL_TYPE);
        int ir, ig, ib;
        G_get_d_raster_color(&drow[2], &ir, &ig, &ib, c);
    }
    read_map("elev", DCELL_TYPE, &rules);
    read_map("elev_rc", FCELL_TYPE, &fp);
    G_remove("cell", "MASK");
    G_remove("cellhd", "MASK");
    read_map("soil", CELL_TYPE, &random);

    if (FILE *colr = G_fopen_new("colr", "elev"))
        std::fclose(colr);
    G_remove_colr("elev");
    G__color_reset(&random);
    for (Colors *c : {&grey, &fp, &random, &rules})
        G_free_colors(c);
}

void key_values(const char *file) {
    char buf[64];
    struct Key_Value *kv = G_create_key_value();
    G_set_key_value("title", "Survey", kv);
    G_set_key_value("title", "Survey 2", kv);
    G_set_key_value("source", "field notes", kv);
    (void)G_find_key_value("title", kv);
    int stat = 0;
    G_write_key_value_file(file, kv, &stat);
    if (FILE *fp = G_fopen_new("kv", "list")) {
        G_fwrite_key_value(fp, kv);
        std::fclose(fp);
    }
    G_free_key_value(kv);
    if (FILE *fp = G_fopen_old("kv", "list", "")) {
        G_free_key_value(G_fread_key_value(fp));
        std::fclose(fp);
    }
    G_free_key_value(G_read_key_value_file(file, &stat));
    G_update_key_value_file(file, "units", "metres");
    G_lookup_key_value_from_file(file, "units", buf, sizeof buf);
}

void measures() {
    G_begin_zone_area_on_ellipsoid(6378137.0, 0.00669438, 1.0);
    (void)G_darea0_on_ellipsoid(10);
    (void)G_area_for_zone_on_ellipsoid(20, 10);
    G_begin_zone_area_on_sphere(6371000.0, 1.0);
    (void)G_darea0_on_sphere(10);
    (void)G_area_for_zone_on_sphere(20, 10);
    const double x[] = {0, 10, 10, 0}, y[] = {0, 0, 10, 10};
    (void)G_planimetric_polygon_area(x, y, 4);
    G_set_distance_to_line_tolerance(1e-9);
    (void)G_distance2_point_to_line(5, 5, 0, 0, 10, 0);
}

void names_and_prompts(const char *current) {
    char name[GNAME_MAX], mapset[GMAPSET_MAX], text[GNAME_MAX + GMAPSET_MAX + 8];
    std::snprintf(text, sizeof text, "elev in %s", current);
    G__name_in_mapset(text, name, mapset);
    std::snprintf(text, sizeof text, "elev@%s", current);
    G__name_is_fully_qualified(text, name, mapset);
    G_free(G_fully_qualified_name("elev", current));
    G_legal_filename("good");
    G_legal_filename("bad/name");
    (void)G_find_vector("roads", "");
    (void)G_find_vector2("roads", "PERMANENT");
    G_free(G_get_dig_title("roads", ""));
    if (FILE *fp = G_fopen_new("dig", "lanes"))
        std::fclose(fp);

    char title[] = "Wells", desc[] = "drilled", when[] = "1998";
    Site_list_head head = {};
    head.title = title;
    head.desc = desc;
    head.stime = when;
    if (FILE *fp = G_fopen_new("site_lists", "wells2")) {
        G_site_put_head(fp, &head);
        std::fclose(fp);
    }
    G_free(G_get_sites_title("wells2", ""));
    G_free(G_get_sites_title("wells", "PERMANENT"));
    if (FILE *fp = G_fopen_old("site_lists", "wells", "PERMANENT")) {
        Site_list_head back;
        if (G_site_get_head(fp, &back) == 0)
            for (char *m : {back.name, back.title, back.desc, back.form, back.labels, back.stime})
                G_free(m);
        std::fclose(fp);
    }

    // Answers on standard input, in this order (see prompt_answers).
    G_ask_old("", name, "cellhd", "raster");
    G_ask_new("", name, "cellhd", "raster");
    G_ask_any("", name, "cellhd", "raster", 1);
    G_ask_in_mapset("", name, "cellhd", "raster");
    G_ask_vector_old("", name);
    G_ask_vector_new("", name);
    G_ask_vector_any("", name);
    G_ask_vector_in_mapset("", name);
}

constexpr const char *prompt_answers =
    "elev\nnewmap\nelev\ny\nelev\nroads@PERMANENT\nnewroad\nnewroad\nlanes\n";

void process_and_dates() {
    G_set_program_name("/usr/local/bin/r.oom");
    G_set_program_name("r.oom2");
    (void)G_program_name();
    (void)G_whoami();
    (void)G__machine_name();
    G_done_msg("");
    (void)G_intr_char();
    init_priority();
    set_priority();
    unset_priority();
    G_gishelp("cmd", "r.oom");
    G_gishelp("cmd", "missing");

    DateTime src, incr;
    datetime_set_type(&src, DATETIME_ABSOLUTE, DATETIME_YEAR, DATETIME_SECOND, 2);
    datetime_set_increment_type(&src, &incr);
    int mode, from, to, extra;
    datetime_get_increment_type(&src, &mode, &from, &to, &extra);
    datetime_check_increment(&src, &incr);
    datetime_is_valid_increment(&src, &incr);
    datetime_is_valid_type(&incr);
}

// noexcept: an exception that leaves the library aborts the run, as it
// would abort a C program.
void workload(const char *mapset, const char *kv_file) noexcept {
    process_and_dates();
    region_and_text();
    files(mapset);
    database(mapset);
    rasters_and_colors();
    key_values(kv_file);
    measures();
    names_and_prompts(mapset);
}

// ---------------------------------------------------------------------

#ifdef TOVAK_COVERAGE
extern "C" void __gcov_dump(void);
#endif

// The end of every child: its status is all there is to see, so the exit
// handlers of the test program, and the sanitizers' leak check (slower
// than the run, and finding only what a process stopped mid-way holds),
// are skipped.  Registered with on_exit, it ends a fatal error too.
void end_child_now(int status, void *) {
    fail_alloc::arm(0);
    std::fflush(nullptr);
#ifdef TOVAK_COVERAGE
    __gcov_dump();
#endif
    _exit(status);
}

// One run of the workload: the k-th allocation fails, and with persistent
// every later one too.  k = LONG_MAX fails nothing.
struct FailurePoint {
    long k;
    bool persistent;
};

void redirect(int fd, const std::string &path, int flags) {
    int f = ::open(path.c_str(), flags, 0600);
    ::dup2(f, fd);
    ::close(f);
}

// A database with the maps the workload reads from PERMANENT, a help tree
// and the answers to the prompts.  Runs go `slots` at a time, each slot
// with a mapset of its own that starts empty for every run.
class OomDb {
public:
    static constexpr int slots = 4;

    OomDb() {
        TestDb::write(db_.path("dig/roads", "PERMANENT"), "vector data\n");
        TestDb::write(db_.path("dig_cats/roads", "PERMANENT"), "# 3 categories\nMain roads\n");
        TestDb::write(db_.path("site_lists/wells", "PERMANENT"),
                      "site list header\nname|wells\ntitle|Wells of 1998\nend of header\n");
        TestDb::write(db_.path("WIND", "PERMANENT"),
                      "proj: 1\nzone: 32\nnorth: 1000\nsouth: 940\neast: 80\nwest: 0\n"
                      "cols: 8\nrows: 6\ne-w resol: 10\nn-s resol: 10\n");
        TestDb::write(db_.root() + "/base/txt/cmd/r.oom", "Help of r.oom.\n");
        TestDb::write(db_.root() + "/answers", prompt_answers);
        G_setenv("GISBASE", (db_.root() + "/base").c_str());
        ::unsetenv("TOVAK_PAGER");
    }

    // Runs todo and whatever judge adds to it; judge sees each run's
    // outcome as it ends.
    template <class Judge>
    void run_all(std::deque<FailurePoint> todo, Judge judge) {
        std::map<pid_t, std::pair<int, FailurePoint>> running;
        std::vector<int> idle;
        for (int slot = slots - 1; slot >= 0; --slot)
            idle.push_back(slot);
        while (!todo.empty() || !running.empty()) {
            while (!todo.empty() && !idle.empty()) {
                int slot = idle.back();
                idle.pop_back();
                running[start(slot, todo.front())] = {slot, todo.front()};
                todo.pop_front();
            }
            int wstatus = 0;
            pid_t pid = ::waitpid(-1, &wstatus, 0);
            if (pid < 0) {
                ADD_FAILURE() << "waitpid: " << std::strerror(errno);
                return;
            }
            auto it = running.find(pid);
            if (it == running.end())
                continue;
            auto [slot, run] = it->second;
            running.erase(it);
            idle.push_back(slot);
            Outcome o;
            o.status = tovak::testing::detail::status_of(wstatus);
            o.out = TestDb::slurp(file(slot, "out"));
            o.err = TestDb::slurp(file(slot, "err"));
            judge(run, o, todo);
        }
    }

    Outcome run_one(FailurePoint run) {
        Outcome result;
        run_all({run}, [&](const FailurePoint &, const Outcome &o, std::deque<FailurePoint> &) {
            result = o;
        });
        return result;
    }

private:
    // The writers sync every file they replace; in memory that costs
    // nothing, and the hundreds of runs stay quick.
    static std::string scratch_dir() {
        return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    }
    static std::string mapset_of(int slot) { return "slot" + std::to_string(slot); }
    std::string file(int slot, const char *what) const {
        return db_.root() + "/" + what + std::to_string(slot);
    }

    pid_t start(int slot, FailurePoint run) {
        const std::string mapset = mapset_of(slot);
        std::filesystem::remove_all(db_.path("", mapset));
        std::filesystem::remove_all(db_.path("", mapset + "x"));
        std::filesystem::remove_all(db_.root() + "/loc-" + mapset);
        std::filesystem::create_directories(db_.path("", mapset));
        std::fflush(nullptr);  // nothing buffered is written twice
        pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        redirect(0, db_.root() + "/answers", O_RDONLY);
        redirect(1, file(slot, "out"), O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, file(slot, "err"), O_WRONLY | O_CREAT | O_TRUNC);
        ::alarm(60);  // a run that hangs is killed, and fails
        G_setenv("MAPSET", mapset.c_str());
        const std::string kv_file = file(slot, "kv");
        on_exit(end_child_now, nullptr);
        // The C library's name service crashes when the allocations of
        // its very first lookup fail (glibc 2.36, nss_database.c); that
        // lookup is made here, so that the failures test this library.
        (void)getpwuid(getuid());
        fail_alloc::arm(run.k, run.persistent);
        workload(mapset.c_str(), kv_file.c_str());
        const bool fired = fail_alloc::fired();
        const long count = fail_alloc::count();
        fail_alloc::arm(0);
        std::printf("\nworkload done: %ld allocations, %s\n", count,
                    fired ? "one failed" : "none failed");
        end_child_now(0, nullptr);
        return 0;
    }

    TestDb db_{"user1", scratch_dir()};
};

// Why the run is not acceptable, or "" when it is.
std::string verdict(const Outcome &o) {
    if (o.err.find("Sanitizer") != std::string::npos ||
        o.err.find("runtime error") != std::string::npos)
        return "sanitizer report";
    if (o.status == 0)
        return o.out.find("workload done") != std::string::npos ? "" : "ended early with status 0";
    if (o.status == 1)
        return ends_with(o.err, out_of_memory) ? "" : "status 1 without the out-of-memory error";
    return o.status > 128 ? "killed by signal " + std::to_string(o.status - 128)
                          : "status " + std::to_string(o.status);
}

bool failure_survived(const Outcome &o) {
    return o.status == 0 && o.out.find("one failed") != std::string::npos;
}

// The failure points: every allocation of the workload, once alone and,
// where the library survived it, once with every later allocation failing
// as well.  (A run whose first failure is fatal would end the same way
// with the later ones failing too.)
TEST(OutOfMemory, EveryFailingAllocationIsFatalOrAFailedOperation) {
    OomDb db;
    if (const char *one = std::getenv("TOVAK_OOM_CASE")) {
        const char *p = std::getenv("TOVAK_OOM_PERSISTENT");
        Outcome o = db.run_one({std::strtol(one, nullptr, 10), p && *p == '1'});
        std::printf("status %d\n--- stdout\n%s\n--- stderr\n%s\n", o.status, o.out.c_str(),
                    o.err.c_str());
        EXPECT_EQ(verdict(o), "");
        return;
    }
    Outcome whole = db.run_one({LONG_MAX, false});
    ASSERT_EQ(verdict(whole), "") << whole.err;
    auto at = whole.out.find("workload done: ");
    ASSERT_NE(at, std::string::npos);
    const long total = std::strtol(whole.out.c_str() + at + 15, nullptr, 10);
    // Every family allocates through C++ (paths, lists, caches).
    ASSERT_GT(total, 100);

    std::deque<FailurePoint> todo;
    // One past the last: a run may allocate a little more than the whole.
    for (long k = 1; k <= total + 1; ++k)
        todo.push_back({k, false});
    int runs = 0, fatal = 0, survived = 0, failures = 0;
    db.run_all(todo, [&](const FailurePoint &run, const Outcome &o, std::deque<FailurePoint> &more) {
        ++runs;
        fatal += o.status == 1;
        std::string why = verdict(o);
        if (!why.empty() && ++failures <= 5)
            ADD_FAILURE() << "allocation " << run.k << (run.persistent ? " and on" : "") << " of "
                          << total << ": " << why << "\n"
                          << o.err;
        if (!run.persistent && failure_survived(o)) {
            ++survived;
            more.push_back({run.k, true});
        }
    });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(fatal, total / 2);
    std::printf("%ld allocations%s, %d runs: %d fatal, %d failures survived\n", total,
                fail_alloc::covers_malloc() ? " (C and C++)" : " (C++)", runs, fatal, survived);
}

// The colour lookups, failing the first allocation of their caches: the
// fatal error, where the exception used to escape into the caller.
TEST(OutOfMemory, ColorLookupsGiveTheFatalError) {
    struct Case {
        const char *what;
        void (*call)(Colors &, int fd);
    };
    const Case cases[] = {
        {"G_lookup_raster_colors",
         [](Colors &c, int) {
             const DCELL row[] = {1, 50, 99};
             unsigned char r[3], g[3], b[3];
             G_lookup_raster_colors(row, r, g, b, nullptr, 3, &c, DCELL_TYPE);
         }},
        {"G_get_d_raster_color",
         [](Colors &c, int) {
             const DCELL v = 50;
             int r, g, b;
             G_get_d_raster_color(&v, &r, &g, &b, &c);
         }},
        {"G_get_raster_row_colors",
         [](Colors &c, int fd) {
             unsigned char r[3], g[3], b[3], nulls[3];
             G_get_raster_row_colors(fd, 0, &c, r, g, b, nulls);
         }},
    };
    TestDb db;
    Cell_head w = tovak::testing::grid(2, 3);
    G_set_window(&w);
    tovak::testing::write_map("elev", DCELL_TYPE, [](int r, int c) { return r * 10.0 + c; });
    for (const Case &c : cases) {
        Outcome o = tovak::testing::run_child([&] {
            Colors colors;
            G_make_grey_scale_fp_colors(&colors, 0, 99);
            // More rules than the short-ramp path takes, so that every
            // build colours through the lookup that allocates its cache.
            for (int i = 0; i < 20; ++i) {
                const DCELL lo = i * 5, hi = i * 5 + 5;
                G_add_d_raster_color_rule(&lo, i, i, i, &hi, i + 1, i + 1, i + 1, &colors);
            }
            int fd = G_open_cell_old("elev", "");
            // The row buffers first: the allocation that fails is the
            // lookup's own, in every build.
            unsigned char r[3], g[3], b[3];
            Colors none;
            G_init_colors(&none);
            // For the row colouring itself the first allocation may be
            // its row buffers or its lookup, depending on the build: either
            // must give the fatal error.
            if (std::string_view(c.what) != "G_get_raster_row_colors")
                G_get_raster_row_colors(fd, 1, &none, r, g, b, nullptr);
            on_exit(end_child_now, nullptr);
            fail_alloc::arm(1);
            [&]() noexcept { c.call(colors, fd); }();
            return 0;
        });
        EXPECT_EQ(o.status, 1) << c.what;
        EXPECT_EQ(o.err, out_of_memory) << c.what;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The heap of AddressSanitizer lives outside any address space limit; its
// own limit on a single block stands in for one (and a tenth of the rules
// for the two million, which it would take long to allocate).
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1";
}
constexpr bool under_address_sanitizer = true;
constexpr int table_rules = 200000;
#else
constexpr bool under_address_sanitizer = false;
constexpr int table_rules = 2000000;
#endif

// A table of two million rules in a process whose address space is
// limited: its caches do not fit, and the first lookup is the fatal error.
TEST(OutOfMemory, TableTooLargeForTheAddressSpaceIsTheFatalError) {
    Outcome o = tovak::testing::run_child([] {
        Colors colors;
        G_init_colors(&colors);
        for (int i = 0; i < table_rules; ++i) {
            const DCELL lo = i, hi = i + 0.5;
            G_add_d_raster_color_rule(&lo, 0, 0, 0, &hi, 255, 255, 255, &colors);
        }
        if (!under_address_sanitizer) {
            // What the process holds now, and 16 MB more: enough to go on,
            // far too little for the caches of two million rules.
            long pages = 0;
            if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            const rlim_t limit =
                static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16 << 20);
            const rlimit as{limit, limit};
            if (pages == 0 || setrlimit(RLIMIT_AS, &as) != 0)
                return 2;
        }
        on_exit(end_child_now, nullptr);
        const DCELL v = 1000.25;
        int r, g, b;
        [&]() noexcept { G_get_d_raster_color(&v, &r, &g, &b, &colors); }();
        return 0;
    });
    EXPECT_EQ(o.status, 1);
    // (AddressSanitizer warns of the block it refused first.)
    EXPECT_TRUE(ends_with(o.err, out_of_memory)) << o.err;
}

}  // namespace
