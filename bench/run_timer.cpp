// zt_run_timer: times whole processes, for the end-to-end benchmark.
//
//   zt_run_timer RUNS INPUT PROGRAM [ARGUMENT...]
//
// Starts PROGRAM RUNS times, one after another, each with standard input read from the file
// INPUT and standard output going to /dev/null, in the current directory; standard error is left
// as it is. Prints one line, "SECONDS PEAK_RSS_KIB": the wall time of all the runs together, from
// the first start to the last exit, and the peak resident set of one more run. Exits 1 when a run
// could not be started or did not exit with status 0, so that a broken program cannot pass for a
// fast one.
//
// The timed runs are started with posix_spawn, which borrows the timer's memory until the exec
// and so adds the least to each start. That borrowing also counts the timer's pages into the
// child's peak, so the run that measures memory is started by fork, whose child holds only the
// few pages it copied from this small program.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

extern char** environ;

namespace {

struct RunResult {
    bool ok = false;
    long peak_rss_kib = 0;
};

// Waits for the child and takes its peak resident set from wait4.
RunResult wait_for(pid_t pid, const char* name)
{
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) {
        return {};
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        std::fprintf(stderr, "zt_run_timer: %s did not exit with status 0\n", name);
    }
    return {ok, usage.ru_maxrss};
}

RunResult spawn_once(const char* input, char** argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "zt_run_timer: cannot start %s: %s\n", argv[0],
                     std::strerror(spawned));
        return {};
    }
    return wait_for(pid, argv[0]);
}

void redirect(const char* name, int flags, int target)
{
    const int fd = ::open(name, flags);
    if (fd < 0) {
        ::_exit(126);
    }
    // Started with `target` closed, the open itself may have taken it.
    if (fd != target && (::dup2(fd, target) < 0 || ::close(fd) != 0)) {
        ::_exit(126);
    }
}

RunResult fork_once(const char* input, char** argv)
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        return {};
    }
    if (pid == 0) {
        redirect(input, O_RDONLY, 0);
        redirect("/dev/null", O_WRONLY, 1);
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    return wait_for(pid, argv[0]);
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long runs = argc >= 4 ? std::strtol(argv[1], &end, 10) : 0;
    if (runs <= 0 || *end != '\0') {
        std::fputs("usage: zt_run_timer RUNS INPUT PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < runs; ++i) {
        if (!spawn_once(argv[2], argv + 3).ok) {
            return 1;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const RunResult measured = fork_once(argv[2], argv + 3);
    if (!measured.ok) {
        return 1;
    }
    std::printf("%.6f %ld\n", elapsed.count(), measured.peak_rss_kib);
    return 0;
}
