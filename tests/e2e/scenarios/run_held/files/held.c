/* A program that holds Run: it ignores its interrupt (and with
 * IGNORE_HANGUP its hang-up and SIGTERM too) or, with STOP, stops itself.
 * It leaves a second process in its process group, and writes both
 * process ids to held.pids. */
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
    signal(SIGINT, SIG_IGN);
#ifdef IGNORE_HANGUP
    signal(SIGHUP, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
#endif
    pid_t behind = fork();
    if (behind == 0)
        for (;;) pause();
    FILE *pids = fopen("held.pids", "w");
    fprintf(pids, "%d %d\n", (int)getpid(), (int)behind);
    fclose(pids);
#ifdef STOP
    puts("stopping");
    fflush(stdout);
    raise(SIGSTOP);
#else
    puts("holding");
    fflush(stdout);
#endif
    for (;;) pause();
}
