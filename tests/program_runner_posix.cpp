/*
 * Runs a program in a forked child and waits for it to end. The child sets its memory limit,
 * directory and standard streams, then becomes the program; the parent turns the wait status into
 * a result and reads back the captured output. Streams without a path of their own go through
 * scratch files, so the program cannot stall on a full pipe.
 */
#include "tests/program_runner.hpp"

#include "tests/posix_exec.hpp"
#include "tests/test_support.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {

namespace {

void redirect(const std::filesystem::path& path, int flags, int target)
{
    const int fd = ::open(path.c_str(), flags, 0644);
    // A failed set-up ends the child with status 126, a failed exec with 127. _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    if (fd < 0) {
        ::_exit(126);
    }
    // Started with `target` closed, the open itself may have taken it.
    if (fd != target && (::dup2(fd, target) < 0 || ::close(fd) != 0)) {
        ::_exit(126);
    }
}

} // namespace

ProgramResult run_program(const ProgramRun& run)
{
    const ScratchDir capture;
    const auto input = run.input_path.empty() ? capture / "stdin" : run.input_path;
    const auto output = run.output_path.empty() ? capture / "stdout" : run.output_path;
    const auto errors = run.errors_path.empty() ? capture / "stderr" : run.errors_path;
    if (run.input_path.empty()) {
        write_file(input, run.input);
    }

    std::vector<std::string> words{run.program.string()};
#ifdef ZT_PROGRAM_LAUNCHER
    // A program built for another processor starts through its emulator (qemu-aarch64).
    words.insert(words.begin(), ZT_PROGRAM_LAUNCHER);
#endif
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv = argv_of(words);
    const pid_t pid = fork_or_throw();
    if (pid == 0) {
        const rlimit limit{run.address_space, run.address_space};
        if (run.address_space != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(126);
        }
        // From here on, relative paths of the program and of redirected files are taken from the
        // run's directory.
        if (::chdir(run.directory.c_str()) != 0) {
            ::_exit(126);
        }
        // With 0 closed, the next open takes descriptor 0; redirect moves it to its target and
        // closes 0 again.
        if (run.close_input) {
            ::close(0);
        } else {
            redirect(input, O_RDONLY, 0);
        }
        if (run.close_output) {
            ::close(1);
        } else {
            redirect(output, O_WRONLY | O_CREAT | O_TRUNC, 1);
        }
        if (run.close_errors) {
            ::close(2);
        } else {
            redirect(errors, O_WRONLY | O_CREAT | O_TRUNC, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);

    ProgramResult result;
    if (WIFEXITED(wait_status)) {
        result.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        result.signal = WTERMSIG(wait_status);
    }
    // A closed stream had no capture file made, so there is nothing to read.
    if (run.output_path.empty() && !run.close_output) {
        result.out = read_file(output);
    }
    if (run.errors_path.empty() && !run.close_errors) {
        result.err = read_file(errors);
    }
    return result;
}

} // namespace zt::test
