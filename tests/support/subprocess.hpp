// subprocess.hpp - runs a piece of a test in a child process of its own,
// with its output on pipes or on a new pseudo-terminal, for the behaviours
// that change a process (priority, user IDs, signals) or are about
// terminals.
#ifndef TOVAK_SUBPROCESS_HPP
#define TOVAK_SUBPROCESS_HPP

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// REQUIRE(cond) inside the body of a child: when cond is false, the child
// prints "<file>:<line>: REQUIRE(<cond>) failed" on its standard error and
// ends with status 1, so the test's report of the child's status carries
// the check that failed (GoogleTest's assertions do not cross the fork).
#define REQUIRE(cond)                                                                       \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: REQUIRE(%s) failed\n", __FILE__, __LINE__, #cond); \
            return 1;                                                                       \
        }                                                                                   \
    } while (0)

namespace tovak::testing {

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended the child
    std::string out;  // standard output, or everything the terminal showed
    std::string err;  // standard error (pipes only)
};

#ifdef TOVAK_COVERAGE
extern "C" void __gcov_dump(void);
#endif

namespace detail {

inline int status_of(int wstatus) {
    if (WIFEXITED(wstatus))
        return WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus))
        return 128 + WTERMSIG(wstatus);
    return -1;
}

// The child's end: body's result is its exit status; nothing of the test
// program (buffers, atexit handlers) runs twice.
[[noreturn]] inline void finish_child(const std::function<int()> &body) {
    int result = 99;
    try {
        result = body();
    } catch (...) {
    }
    std::fflush(nullptr);
#ifdef TOVAK_COVERAGE
    // _exit skips the handler that writes the counts; a child that gave up
    // the super-user's ID cannot open the count files, so it keeps quiet.
    if (geteuid() == 0)
        __gcov_dump();
#endif
    _exit(result);
}

// Reads the descriptors until each reaches its end, at most for a while:
// a child that hangs is killed rather than hanging the test.
inline void drain(pid_t pid, std::vector<int> fds, std::vector<std::string *> into,
                  std::string_view await = {}, std::string_view send = {}) {
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::seconds(20);
    bool sent = await.empty();
    size_t open = fds.size();
    while (open > 0 && clock::now() < deadline) {
        std::vector<pollfd> pfds;
        for (int fd : fds)
            pfds.push_back({fd, POLLIN, 0});
        if (poll(pfds.data(), pfds.size(), 100) < 0)
            break;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0 || pfds[i].revents == 0)
                continue;
            char buf[4096];
            ssize_t n = read(fds[i], buf, sizeof buf);
            if (n <= 0) {  // the end, or EIO once a terminal's last user is gone
                close(fds[i]);
                fds[i] = -1;
                --open;
                continue;
            }
            into[i]->append(buf, static_cast<size_t>(n));
            if (!sent && into[i]->find(await) != std::string::npos) {
                (void)!write(fds[i], send.data(), send.size());
                sent = true;
            }
        }
    }
    if (open > 0)
        kill(pid, SIGKILL);
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

inline int reap(pid_t pid) {
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status_of(wstatus);
}

}  // namespace detail

// Runs body in a child process whose standard output and error are pipes.
inline Outcome run_child(const std::function<int()> &body) {
    Outcome o;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return o;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        detail::finish_child(body);
    }
    close(out[1]), close(err[1]);
    detail::drain(pid, {out[0], err[0]}, {&o.out, &o.err});
    o.status = detail::reap(pid);
    return o;
}

// Runs body in a child whose controlling terminal is a new pseudo-terminal,
// on its standard input, output and error.  When await is given, send is
// typed on the terminal once the output shows await.  The terminal's
// "\r\n" line ends are given back as "\n".
inline Outcome run_on_pty(const std::function<int()> &body, std::string_view await = {},
                          std::string_view send = {}) {
    Outcome o;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return o;
    if (pid == 0)
        detail::finish_child(body);
    detail::drain(pid, {master}, {&o.out}, await, send);
    o.status = detail::reap(pid);
    for (size_t at; (at = o.out.find("\r\n")) != std::string::npos;)
        o.out.erase(at, 1);
    return o;
}

// Runs a program in the child, with argv as given (argv[0] included).
inline int exec(const std::string &path, const std::vector<std::string> &argv) {
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(path.c_str(), args.data());
    return 126;
}

}  // namespace tovak::testing

#endif
