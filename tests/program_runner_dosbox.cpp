// The DOS counterpart of program_runner_posix.cpp: the program, a DOS .EXE, runs in a DOSBox of its
// own, without a display. Three drives: C: is the run's directory (or the floppy disk image the
// run names), where the program starts; D: is a scratch directory for standard input, output and
// error, the batch file and the status; E: is the directory of the programs, LAUNCH.EXE among
// them. LAUNCH.EXE (tests/dos/launch.cpp) gives the program its standard error in a file, closes
// the handles the run wants closed, and writes the status the program ended with.
//
// A program named without a directory is taken from the directory that ZT_DOS_PROGRAMS names.
#include "tests/posix_exec.hpp"
#include "tests/program_runner.hpp"

#include "tests/test_support.hpp"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {

namespace {

namespace fs = std::filesystem;

constexpr int seconds_allowed = 300;
constexpr int errorlevels_counted = 4;

fs::path program_path(const fs::path& program)
{
    if (program.has_parent_path()) {
        return program;
    }
    const char* directory = std::getenv("ZT_DOS_PROGRAMS");
    if (directory == nullptr || *directory == '\0') {
        throw std::runtime_error("ZT_DOS_PROGRAMS names no directory of DOS programs");
    }
    return fs::path(directory) / program;
}

// The DOS name of a host file in the run's directory (C:) or the scratch directory (D:).
std::string dos_name(const fs::path& path, const ProgramRun& run, const fs::path& scratch)
{
    const auto inside = [&path](const fs::path& dir) {
        const auto relative = path.lexically_relative(dir);
        return !relative.empty() && *relative.begin() != ".." ? relative : fs::path();
    };
    for (const auto& [drive, dir] :
         {std::pair{"C:\\", run.directory}, std::pair{"D:\\", scratch}}) {
        const auto relative = inside(dir);
        if (!relative.empty() && !relative.has_parent_path()) {
            return drive + relative.string();
        }
    }
    throw std::runtime_error(path.string() + " lies on no drive of the DOS run");
}

std::string batch_file(const ProgramRun& run, const fs::path& scratch, const fs::path& program)
{
    std::string closed;
    for (const auto& [close, handle] :
         {std::pair{run.close_input, '0'}, {run.close_output, '1'}, {run.close_errors, '2'}}) {
        if (close) {
            closed += handle;
        }
    }
    const std::string errors = run.errors_path.empty() ? std::string("D:\\ERR.TXT")
                                                       : dos_name(run.errors_path, run, scratch);
    std::string line = "E:\\LAUNCH.EXE " + errors + " D:\\STATUS.TXT " +
                       (closed.empty() ? std::string("-") : closed) + " E:\\" +
                       program.filename().string();
    for (const auto& word : run.arguments) {
        line += ' ' + word;
    }
    if (!run.close_input) {
        line += " < " + (run.input_path.empty() ? std::string("D:\\IN.TXT")
                                                : dos_name(run.input_path, run, scratch));
    }
    line += " > " + (run.output_path.empty() ? std::string("D:\\OUT.TXT")
                                             : dos_name(run.output_path, run, scratch));
    // A batch file sees the status as IF ERRORLEVEL does: one line for each level it reaches.
    std::string levels;
    for (int level = 1; level <= errorlevels_counted; ++level) {
        levels += "IF ERRORLEVEL " + std::to_string(level) + " ECHO " + std::to_string(level) +
                  ">>D:\\LEVELS.TXT\r\n";
    }
    return "@ECHO OFF\r\nC:\r\n" + line + "\r\n" + levels;
}

const std::string dosbox_conf = "[sdl]\noutput=surface\n"
                                "[cpu]\ncore=dynamic\ncycles=max\n"
                                "[mixer]\nnosound=true\n"
                                "[speaker]\npcspeaker=false\n"
                                "[dos]\nkeyboardlayout=none\n";

// Runs DOSBox on the batch file; false when it did not end by itself in time.
bool run_dosbox(const fs::path& scratch, const ProgramRun& run, const fs::path& programs)
{
    const std::string drive_c = run.disk_image.empty()
                                    ? "mount c " + run.directory.string()
                                    : "imgmount c " + run.disk_image.string() + " -t floppy";
    std::vector<std::string> words{"dosbox", "-conf", (scratch / "DOSBOX.CNF").string()};
    for (const std::string& command :
         {drive_c, "mount d " + scratch.string(), "mount e " + programs.string(), std::string("D:"),
          std::string("CALL RUN.BAT"), std::string("exit")}) {
        words.push_back("-c");
        words.push_back(command);
    }
    std::vector<char*> argv = argv_of(words);
    const pid_t pid = fork_or_throw();
    if (pid == 0) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("HOME", scratch.c_str(), 1); // DOSBox keeps its own settings under HOME
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::alarm(seconds_allowed);
        ::execvp("dosbox", argv.data());
        ::_exit(127);
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    return WIFEXITED(wait_status);
}

// The status that IF ERRORLEVEL saw in the batch file must be the one the launcher wrote.
void check_errorlevels(const fs::path& levels_file, int status)
{
    const std::string levels = fs::exists(levels_file) ? read_file(levels_file) : "";
    const auto seen = std::count(levels.begin(), levels.end(), '\n');
    if (seen != std::min(status, errorlevels_counted)) {
        throw std::runtime_error("IF ERRORLEVEL saw status " + std::to_string(seen) +
                                 ", the launcher " + std::to_string(status));
    }
}

} // namespace

ProgramResult run_program(const ProgramRun& run)
{
    const ScratchDir scratch;
    const fs::path program = program_path(run.program);
    write_file(scratch / "DOSBOX.CNF", dosbox_conf);
    write_file(scratch / "IN.TXT", run.input);
    write_file(scratch / "RUN.BAT", batch_file(run, scratch.path(), program));

    ProgramResult result;
    if (!run_dosbox(scratch.path(), run, program.parent_path())) {
        result.signal = SIGALRM;
        return result;
    }
    const auto status_file = scratch / "STATUS.TXT";
    if (fs::exists(status_file)) {
        const std::string status = read_file(status_file);
        if (!status.empty() && std::isdigit(static_cast<unsigned char>(status[0])) != 0) {
            result.status = std::stoi(status);
        }
        check_errorlevels(scratch / "LEVELS.TXT", result.status);
    }
    if (run.output_path.empty() && fs::exists(scratch / "OUT.TXT")) {
        result.out = read_file(scratch / "OUT.TXT");
    }
    if (run.errors_path.empty() && fs::exists(scratch / "ERR.TXT")) {
        result.err = read_file(scratch / "ERR.TXT");
    }
    return result;
}

} // namespace zt::test
