// Wall time of programs run one after another, from the start of the first
// to the end of the last, for bench.py: spawned and reaped as a shell or
// the editor does, so that every contestant pays the same for its start.
//
//   spawn_time DIR CMD ARGS... [-- CMD ARGS...]...
//
// runs the commands once, in DIR, with output thrown away, and prints the
// microseconds each took and their total. A command that fails ends it with
// status 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: spawn_time DIR CMD ARGS... [-- CMD ARGS...]...\n");
        return 2;
    }
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
            continue;
        }
        commands.back().push_back(argv[i]);
    }
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    using Clock = std::chrono::steady_clock;
    double total = 0;
    for (std::vector<char*>& cmd : commands) {
        cmd.push_back(nullptr);
        auto start = Clock::now();
        pid_t pid;
        int status = 0;
        if (posix_spawn(&pid, cmd[0], &quiet, nullptr, cmd.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "spawn_time: %s failed\n", cmd[0]);
            return 1;
        }
        double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        total += us;
        std::printf("%.1f ", us);
    }
    std::printf("%.1f\n", total);
    return 0;
}
