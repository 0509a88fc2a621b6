// One end-to-end case of the built ztimage: what its directory holds, its command line and
// standard streams, and what the run must print, exit with and leave in its directory. A case
// that needs more than one run (ztprog making an image that ztimage then reads, a round trip)
// names the runs that follow it in the same directory. A new case is one row of the table in
// tests/ztimage_test.cpp.
#pragma once

#include "tests/program_runner.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zt::test {

// The builds that a case cannot run on, as bits: `dos` for a case that stands on POSIX files
// (/dev/full, /dev/zero, /proc/self/mem, named pipes), which DOS has not.
enum Builds : std::uint8_t { no_build = 0, dos = 1 };

// This build's bit: the DOS build's cases are run by a native test program built with
// ZT_TESTS_RUN_DOS_PROGRAMS.
#ifdef ZT_TESTS_RUN_DOS_PROGRAMS
inline constexpr Builds this_build = dos;
#else
inline constexpr Builds this_build = no_build;
#endif

// The program a run starts: ztimage, or ztprog to make the image that the next run reads.
enum class Program : std::uint8_t { ztimage, ztprog };

using NamedBytes = std::pair<std::string, std::string>; // a file's name and its bytes

struct ZtimageCase {
    std::string name{}; // the test's name: letters, digits and underscores; a later run's says
                        // what it does
    Program program = Program::ztimage;
    std::vector<NamedBytes> files{};        // written into the directory before the run
    std::vector<std::string> directories{}; // and its folders
    std::vector<NamedBytes> links{};        // and its links: name, target
    std::vector<NamedBytes> pipes{};        // and its named pipes, each with the bytes that a
                                            // writer gives through it while the run goes
    std::vector<std::string> arguments{};
    std::string input{};                 // standard input
    bool input_closed = false;           // start with standard input closed instead
    bool input_is_the_directory = false; // standard input is the run's directory
    std::string output_path{}; // standard output to this file instead: a name in the directory,
                               // or a path ("/dev/full")
    std::string errors_path{}; // standard error likewise
    // Standard output, and standard error with every line ending in "\n"; std::nullopt where
    // the case does not hold a run to its text (ztprog's prompts and echo, which its own cases
    // hold).
    std::optional<std::string> out = std::string();
    std::optional<std::string> err = std::string();
    int status = 0;
    std::vector<NamedBytes> made{};  // files that must hold these bytes after the run
    std::uint8_t not_on = no_build;  // the Builds it cannot run on (for the whole case)
    std::vector<ZtimageCase> then{}; // the runs after this one, in the same directory, once it
                                     // has gone as it must
};

// A case shows as its name in GoogleTest's and CTest's listings.
inline void PrintTo(const ZtimageCase& run_case, std::ostream* out)
{
    *out << run_case.name;
}

// The cases of `table` that can run on this build.
std::vector<ZtimageCase> runs_here(const std::vector<ZtimageCase>& table);

// Runs the case in a fresh scratch directory, then each run that follows it, and checks each
// one's standard output, standard error (with this build's line ends), status and files made.
void expect_run(const ZtimageCase& run_case);

} // namespace zt::test
