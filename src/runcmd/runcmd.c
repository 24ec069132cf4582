/*
 * runcmd: starts a command with default handling of the interrupt and quit
 * signals.
 *
 *   runcmd command [argument ...]
 *
 * A process that ignores SIGINT and SIGQUIT passes that on to every program
 * it starts, and such a program cannot be interrupted or quit from the
 * terminal.  runcmd sets both back to their default and replaces itself
 * with the command (looked up along PATH unless it holds a '/'), which
 * receives the command word as its name and the arguments unchanged; no
 * shell takes part.  The command's exit status is runcmd's.
 *
 * Exit status: 1 without a command word (nothing is printed); 127 with
 * "<command>: Command not found" on standard error when the command cannot
 * be started, for whatever reason.
 */
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (argc < 2)
        return 1;
    execvp(argv[1], argv + 1);
    fprintf(stderr, "%s: Command not found\n", argv[1]);
    return 127;
}
