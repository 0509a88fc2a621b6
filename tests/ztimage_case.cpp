/*
 * Carries out a case from its table row: expect_run makes a scratch directory, and expect_runs
 * fills it, starts the program through run_in and checks the result. It then calls itself for the
 * runs in `then`, which find in the same directory what earlier runs left there. Named pipes last
 * for one run only, while files, folders and links stay until the scratch directory goes.
 */
#include "tests/ztimage_case.hpp"

#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

namespace zt::test {

namespace {

namespace fs = std::filesystem;

// A named pipe in the directory, with a writer that gives its bytes to whoever opens it for
// reading. The writer is let go when the run never opened the pipe.
class PipeWriter {
public:
    PipeWriter(const fs::path& path, const std::string& bytes) : path_(path)
    {
        if (::mkfifo(path.c_str(), 0600) != 0) {
            ADD_FAILURE() << "cannot make the named pipe " << path;
            return;
        }
        // Opening a pipe for writing blocks until a reader opens it, hence the thread. It uses
        // `this` and `bytes` by reference, so the object must not move and the bytes must outlive
        // the thread.
        writer_ = std::thread([this, &bytes] {
            const int fd = ::open(path_.c_str(), O_WRONLY);
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()))
                << path_;
            ::close(fd);
        });
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;
    ~PipeWriter()
    {
        if (!writer_.joinable()) {
            return;
        }
        // A non-blocking open for reading returns at once and frees a writer still waiting in its
        // own open. It stays open until after the join, so that the writer does not write to a
        // pipe without a reader.
        const int unblock = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        ::close(unblock);
        // A later run in the same directory may make a pipe of the same name, and mkfifo fails on
        // a name that exists.
        fs::remove(path_);
    }

private:
    fs::path path_;
    std::thread writer_;
};

// A path of the case: a bare name is one in the run's directory.
fs::path in_directory(const fs::path& dir, const std::string& path)
{
    // An empty path stays empty, since joining it would name the directory itself.
    return path.empty() || fs::path(path).is_absolute() ? fs::path(path) : dir / path;
}

void prepare(const fs::path& dir, const ZtimageCase& run_case)
{
    for (const auto& [name, bytes] : run_case.files) {
        write_file(dir / name, bytes);
    }
    for (const std::string& name : run_case.directories) {
        fs::create_directory(dir / name);
    }
    for (const auto& [name, target] : run_case.links) {
        fs::create_symlink(target, dir / name);
    }
}

ProgramResult run_in(const fs::path& dir, const ZtimageCase& run_case)
{
    // The writers are destroyed after run_program has returned, so the pipes last for the whole
    // run.
    std::vector<std::unique_ptr<PipeWriter>> writers;
    for (const auto& [name, bytes] : run_case.pipes) {
        writers.push_back(std::make_unique<PipeWriter>(dir / name, bytes));
    }
    ProgramRun run;
    run.program = run_case.program == Program::ztprog ? ZTPROG_PATH : ZTIMAGE_PATH;
    run.arguments = run_case.arguments;
    run.directory = dir;
    run.input = run_case.input;
    run.close_input = run_case.input_closed;
    if (run_case.input_is_the_directory) {
        run.input_path = dir;
    }
    run.output_path = in_directory(dir, run_case.output_path);
    run.errors_path = in_directory(dir, run_case.errors_path);
    return run_program(run);
}

void expect_runs(const fs::path& dir, const ZtimageCase& run_case)
{
    prepare(dir, run_case);
    const ProgramResult result = run_in(dir, run_case);
    EXPECT_EQ(result.signal, 0) << "the program did not end by itself";
    if (run_case.out) {
        EXPECT_TRUE(same_text(result.out, *run_case.out)) << "standard output";
    }
    if (run_case.err) {
        EXPECT_TRUE(same_text(result.err, error_lines(*run_case.err))) << "standard error";
    }
    EXPECT_EQ(result.status, run_case.status);
    for (const auto& [name, bytes] : run_case.made) {
        EXPECT_TRUE(same_bytes(read_file(entry_named(dir, name)), bytes)) << name;
    }
    for (const ZtimageCase& next : run_case.then) {
        // A later run may read what this one made, so the chain stops at the first failure.
        if (::testing::Test::HasFailure()) {
            return;
        }
        SCOPED_TRACE("then: " + next.name);
        expect_runs(dir, next);
    }
}

} // namespace

std::vector<ZtimageCase> runs_here(const std::vector<ZtimageCase>& table)
{
    // A case is dropped when its not_on shares a bit with this_build; where that is no_build, 0,
    // every case stays.
    std::vector<ZtimageCase> cases;
    std::copy_if(table.begin(), table.end(), std::back_inserter(cases),
                 [](const ZtimageCase& c) { return (c.not_on & this_build) == 0; });
    return cases;
}

void expect_run(const ZtimageCase& run_case)
{
    const ScratchDir dir;
    expect_runs(dir.path(), run_case);
}

} // namespace zt::test
