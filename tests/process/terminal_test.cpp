// Help pager, screen clearing and the interrupt character, on real
// terminals and through the real shell.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gis.h"
#include "subprocess.hpp"
#include "testdb.hpp"

using tovak::testing::run_child;
using tovak::testing::run_on_pty;
using tovak::testing::TestDb;

namespace {

// An installation directory with help files, and stand-ins for the pager
// and "clear" that show how they were started.
class Help : public ::testing::Test {
protected:
    // Writes two shell scripts into bin and points GISBASE at base and TOVAK_PAGER at the pager
    // script, so every Help test sees exactly how the pager and clear were started.
    void SetUp() override {
        base = db.root() + "/gisbase";
        bin = db.root() + "/bin";
        // The pager prints its argument count, then each argument in brackets. For example,
        // started with "-s /x" it prints "pager 2: [-s] [/x]". A help path that reached it as a
        // single word shows as "pager 1: [path]".
        tool("pager", "printf 'pager %s:' \"$#\"; printf ' [%s]' \"$@\"; echo");
        // "cleared 0" means clear ran with no arguments at all.
        tool("clear", "echo \"cleared $#\"");
        G_setenv("GISBASE", base.c_str());
        setenv("TOVAK_PAGER", (bin + "/pager").c_str(), 1);
    }
    // Passing null removes GISBASE, the same way the "GISBASE unset" case clears it.
    void TearDown() override { G_setenv("GISBASE", nullptr); }

    // Each script gets a shebang line and mode 0755, so it can be run directly or found through
    // PATH.
    void tool(const std::string &name, const std::string &body) {
        TestDb::write(bin + "/" + name, "#!/bin/sh\n" + body + "\n");
        chmod((bin + "/" + name).c_str(), 0755);
    }
    // The help file sits at base/txt/topic/command and holds "help text\n". The returned path is
    // what the pager is expected to print.
    std::string help_file(const std::string &topic, const std::string &command) {
        std::string path = base + "/txt/" + topic + "/" + command;
        TestDb::write(path, "help text\n");
        return path;
    }

    TestDb db;
    std::string base, bin;
};

}  // namespace

// The help file name must reach the pager as one argument, as "pager 1: [path]". No shell may
// split it or run the commands inside it; if one did, the file "hit" would appear in the database
// root.
TEST_F(Help, ShowsTheFileThroughThePagerAsOneArgument) {
    struct Case {
        const char *what;
        const char *command;  // null: the topic's general help
        const char *file;
    };
    const Case cases[] = {
        {"a command", "r.info", "r.info"},
        {"no command", nullptr, "gen_help"},
        {"a name the shell would split or run", "a b; touch hit; $(touch hit) `touch hit`",
         "a b; touch hit; $(touch hit) `touch hit`"},
        {"a name with quotes", "it's \"quoted\" '$(touch hit)'", "it's \"quoted\" '$(touch hit)'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = help_file("raster", c.file);
        // The marker is removed before each case, so a file left by an earlier case cannot fail
        // this one.
        std::filesystem::remove(db.root() + "/hit");
        auto run = run_on_pty([&] {
            // The working directory is the database root, so a "touch hit" run by a shell would
            // create the marker exactly where the check looks.
            if (chdir(db.root().c_str()) != 0)
                return 1;
            return G_gishelp("raster", c.command);
        });
        EXPECT_EQ(run.status, 0);
        // On the pseudo-terminal the "one moment..." notice and the pager's output arrive in one
        // stream, run.out.
        EXPECT_EQ(run.out, "one moment...\npager 1: [" + path + "]\n");
        EXPECT_FALSE(std::filesystem::exists(db.root() + "/hit"));
    }
}

// The pager setting is split into words, unlike the file name. "pager -s" gives the pager two
// arguments: "-s", then the path.
TEST_F(Help, ThePagerSettingMayCarryOptions) {
    std::string path = help_file("raster", "r.info");
    setenv("TOVAK_PAGER", (bin + "/pager -s").c_str(), 1);
    auto run = run_child([] { return G_gishelp("raster", "r.info"); });
    EXPECT_EQ(run.err, "one moment...\n");
    EXPECT_EQ(run.out, "pager 2: [-s] [" + path + "]\n");
}

// With no usable help file, the message goes to standard error and names the command ("gen_help"
// when the command is null). The status stays 0 and standard output stays empty.
TEST_F(Help, NamesTheCommandWhenThereIsNoHelp) {
    help_file("raster", "r.info");
    struct Case {
        const char *what;
        bool gisbase;
        const char *topic;
        const char *command;
        const char *message;
    };
    const Case cases[] = {
        {"no such file", true, "raster", "r.nothing", "No help available for command [r.nothing]\n"},
        {"no general help", true, "raster", nullptr, "No help available for command [gen_help]\n"},
        {"no such topic", true, "vector", "r.info", "No help available for command [r.info]\n"},
        {"no topic", true, nullptr, "r.info", "No help available for command [r.info]\n"},
        {"GISBASE unset", false, "raster", "r.info", "No help available for command [r.info]\n"},
        // Names never lead out of the help tree.
        {"a climbing command", true, "raster", "../../../secret",
         "No help available for command [../../../secret]\n"},
        {"a command with a slash", true, "..", "../secret",
         "No help available for command [../secret]\n"},
        {"a climbing topic", true, "raster/../../..", "secret",
         "No help available for command [secret]\n"},
    };
    // This file sits where each climbing name would lead. For example,
    // base/txt/raster/../../../secret climbs raster, txt and gisbase back to the root. So only a
    // refusal of the name keeps its text from the pager.
    TestDb::write(db.root() + "/secret", "not help\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case either sets GISBASE or removes it, and the child inherits that state.
        G_setenv("GISBASE", c.gisbase ? base.c_str() : nullptr);
        auto run = run_child([&] { return G_gishelp(c.topic, c.command); });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");  // the pager never started
    }
}

TEST_F(Help, WithoutAPagerTheTextIsShownNotRun) {
    // An executable help file would otherwise run as a command.
    std::string path = help_file("raster", "r.info");
    TestDb::write(path, "#!/bin/sh\ntouch " + db.root() + "/hit\n");
    chmod(path.c_str(), 0755);
    // Both an unset TOVAK_PAGER and an empty one must fall back to printing the file's bytes.
    for (const char *pager : {static_cast<const char *>(nullptr), ""}) {
        if (pager)
            setenv("TOVAK_PAGER", pager, 1);
        else
            unsetenv("TOVAK_PAGER");
        auto run = run_child([] { return G_gishelp("raster", "r.info"); });
        EXPECT_EQ(run.err, "one moment...\n");
        EXPECT_EQ(run.out, "#!/bin/sh\ntouch " + db.root() + "/hit\n");
        EXPECT_FALSE(std::filesystem::exists(db.root() + "/hit"));
    }
}

TEST_F(Help, EdgesOfThePagerAndThePath) {
    const std::string info = help_file("raster", "r.info");
    // The file inside r.dir ensures the directory exists. The command "r.dir" must then be refused
    // as a directory and not shown.
    std::filesystem::create_directories(base + "/txt/raster/r.dir");
    help_file("raster", "r.dir/inner");
    // This help file sits under a directory literally named "-r" in the database root, which is
    // reached when GISBASE is the relative "-r".
    TestDb::write(db.root() + "/-r/txt/raster/r.info", "help text\n");
    const std::string no_help = "No help available for command ";
    struct Case {
        std::string what;
        const char *pager;    // null: the stand-in pager
        const char *gisbase;  // null: the installation directory
        const char *command;
        std::string printed_before;  // on standard output, before the call
        std::string out, err;
    };
    const Case cases[] = {
        // A pager of blanks only is no pager: the shell would run the file.
        {"a pager of one blank", " ", nullptr, "r.info", "", "help text\n", "one moment...\n"},
        {"a pager of a tab", "\t", nullptr, "r.info", "", "help text\n", "one moment...\n"},
        {"a pager of blanks and newlines", " \t\n \n", nullptr, "r.info", "", "help text\n",
         "one moment...\n"},
        // Names that lead to the topic directory or another directory.
        {"an empty command", nullptr, nullptr, "", "", "", no_help + "[]\n"},
        {"the command \".\"", nullptr, nullptr, ".", "", "", no_help + "[.]\n"},
        {"a directory", nullptr, nullptr, "r.dir", "", "", no_help + "[r.dir]\n"},
        // A relative installation directory that looks like an option.
        {"a path beginning with '-'", nullptr, "-r", "r.info", "",
         "pager 1: [./-r/txt/raster/r.info]\n", "one moment...\n"},
        {"text printed before", nullptr, nullptr, "r.info", "before\n",
         "before\npager 1: [" + info + "]\n", "one moment...\n"},
        {"text printed before, no pager", " ", nullptr, "r.info", "before\n", "before\nhelp text\n",
         "one moment...\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_child([&] {
            // The relative GISBASE "-r" resolves from the database root. The expected pager
            // argument "./-r/..." does not begin with '-', so the pager cannot read it as an
            // option.
            if (chdir(db.root().c_str()) != 0)
                return 1;
            if (c.pager)
                setenv("TOVAK_PAGER", c.pager, 1);
            if (c.gisbase)
                G_setenv("GISBASE", c.gisbase);
            // The text goes into stdio's buffer before the call. The expected output has it ahead
            // of the pager's, so whatever stdout held must come out before the pager writes.
            std::fputs(c.printed_before.c_str(), stdout);
            return G_gishelp("raster", c.command);
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(Help, APathLongerThanTheLimitIsRefusedNotCut) {
    // Help paths hold at most 1023 bytes.  For the one byte too long, a
    // file also waits at its first 1023 bytes, where a cut path would lead.
    const std::string command(100, 'c');
    for (size_t length : {size_t{1023}, size_t{1024}}) {
        SCOPED_TRACE(length);
        // "/txt//" stands for the three separators and "txt", 6 bytes. For example, a 40-byte base
        // and a length of 1023 give a topic of 1023 - 40 - 6 - 100 = 877 bytes.
        size_t topic_length = length - base.size() - std::string("/txt//").size() - command.size();
        std::string topic;
        // The topic is built from components of 199 't' plus '/', 200 bytes each, while more than
        // 200 bytes remain; the rest becomes the last component. For 877 bytes: four components
        // bring it to 800, then 77 't' follow.
        while (topic_length - topic.size() > 200)
            topic += std::string(199, 't') + "/";
        topic += std::string(topic_length - topic.size(), 't');
        std::string path = help_file(topic, command);
        ASSERT_EQ(path.size(), length);
        // For length 1024 the cut drops the last 'c', and "wrong file" waits there. For 1023 the
        // cut is the path itself and only replaces the help text, which the pager's output does
        // not show.
        std::string cut = path.substr(0, 1023);
        TestDb::write(cut, "wrong file\n");

        auto run = run_child([&] { return G_gishelp(topic.c_str(), command.c_str()); });
        if (length == 1023) {
            EXPECT_EQ(run.err, "one moment...\n");
            EXPECT_EQ(run.out, "pager 1: [" + path + "]\n");
        } else {
            EXPECT_EQ(run.err, "No help available for command [" + command + "]\n");
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST_F(Help, ClearScreenRunsClearThroughTheShell) {
    // bin is put first in PATH, so the shell finds the clear script ahead of the system one.
    setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
    auto run = run_on_pty([] { return G_clear_screen(); });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "cleared 0\n");
}

// VINTR is set on the terminal at descriptor 0, and G_intr_char's result comes back as the exit
// status. A set byte of 0xE4 must return 228, not a negative value. When standard error is no
// terminal, the result is 3, whatever was set.
TEST(IntrChar, IsTheTerminalsInterruptCharacter) {
    struct Case {
        const char *what;
        unsigned char set;
        bool err_on_terminal;
        int want;
    };
    const Case cases[] = {
        {"control-C", 3, true, 3},
        {"a byte above 127", 0xE4, true, 0xE4},
        {"DEL", 0x7F, true, 0x7F},
        {"standard error is no terminal", 0xE4, false, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto run = run_on_pty([&] {
            termios t{};
            if (tcgetattr(0, &t) != 0)
                return 200;
            t.c_cc[VINTR] = c.set;
            if (tcsetattr(0, TCSANOW, &t) != 0)
                return 201;
            if (!c.err_on_terminal)
                dup2(open("/dev/null", O_WRONLY), 2);
            return G_intr_char();  // the exit status carries 0..255 exactly
        });
        EXPECT_EQ(run.status, c.want);
    }
}
